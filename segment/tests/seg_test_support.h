// Fixtures for the segment tests: archives made with the archive writer, a
// recording stand-in for the dialogs, and a counting application.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "archive/arc_writer.h"
#include "base/dialogs.h"
#include "base/stream.h"

namespace zub::testing {

// A compressed file of stored (coNone) members: (name, content) pairs.
inline std::vector<uint8_t> StoredArchive(const std::vector<std::pair<std::string, std::string>>& members) {
  MemoryStream out;
  TArcWriter writer(out, "NON");
  for (const auto& m : members) {
    TArcMemberDef def;
    def.Name = m.first;
    def.Method = coNone;
    def.FileDate = 0x28210000;  // 1 January 2000
    writer.AddBytes(def, m.second);
  }
  writer.Finish();
  return out.Data();
}

struct Box {
  std::string Kind;  // "error", "input", "message", "confirm", "warning"
  std::string Text;
  std::string Caption;  // input box only
  std::string Value;    // input box: the text offered
};

// Records every box; answers come from the handlers, Cancel when none is set.
class RecordingDialogs : public Dialogs {
 public:
  std::vector<Box> Boxes;
  std::function<bool(const std::string& text)> OnError;
  std::function<bool(std::string& value)> OnInput;

  void ShowMessage(const std::string& text) override { Boxes.push_back({"message", text, "", ""}); }
  bool Confirm(const std::string& text) override {
    Boxes.push_back({"confirm", text, "", ""});
    return false;
  }
  bool ErrorOkCancel(const std::string& text) override {
    Boxes.push_back({"error", text, "", ""});
    return OnError ? OnError(text) : false;
  }
  bool WarningNoAbort(const std::string& text) override {
    Boxes.push_back({"warning", text, "", ""});
    return false;
  }
  bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) override {
    Boxes.push_back({"input", prompt, caption, value});
    return OnInput ? OnInput(value) : false;
  }
};

class CountingApplication : public Application {
 public:
  int Processed = 0;
  int Cursor = 0;
  void ProcessMessages() override { ++Processed; }
  int ShowArrowCursor() override {
    int previous = Cursor;
    Cursor = 1;
    return previous;
  }
  void RestoreCursor(int previous) override { Cursor = previous; }
};

}  // namespace zub::testing
