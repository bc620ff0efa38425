// Dialogs without a screen: every box is recorded and answered by an answer
// source. Used by the silent mode and by the tests of the forms.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/dialogs.h"

namespace zub::ui {

enum class BoxKind { Message, Confirm, ErrorOkCancel, WarningNoAbort, InputBox, Exception };

// The answers a box can get. Message and Exception boxes only have Ok.
enum class BoxAnswer { Ok, Cancel, Yes, No, Abort };

const char* BoxKindName(BoxKind kind);
const char* BoxAnswerName(BoxAnswer answer);

// One box as it was shown and answered.
struct BoxRecord {
  BoxKind Kind = BoxKind::Message;
  std::string Caption;
  std::string Text;  // message or prompt
  BoxAnswer Answer = BoxAnswer::Ok;
  std::string Value;  // input boxes: the text given and then the text returned
  bool operator==(const BoxRecord& o) const {
    return Kind == o.Kind && Caption == o.Caption && Text == o.Text && Answer == o.Answer && Value == o.Value;
  }
};

// Decides how a box is answered. `value` is the input box's text, which the
// source may change.
class AnswerSource {
 public:
  virtual ~AnswerSource() = default;
  virtual BoxAnswer Answer(const BoxRecord& box, std::string& value) = 0;
};

// The answer a person pressing Enter would give: the default button.
// Messages OK, confirmations Yes, error boxes OK, warnings No, input boxes OK
// with the text unchanged.
BoxAnswer DefaultAnswer(BoxKind kind);

// Answers from a queue of scripted replies, then by default. Each reply may
// run an action first (put a file in place, click something).
class ScriptedAnswers : public AnswerSource {
 public:
  struct Reply {
    BoxAnswer Answer;
    std::function<void()> Before;
    std::string Value;  // for input boxes, when SetValue
    bool SetValue = false;
  };
  void Push(BoxAnswer answer, std::function<void()> before = nullptr);
  void PushInput(BoxAnswer answer, const std::string& value);
  BoxAnswer Answer(const BoxRecord& box, std::string& value) override;
  bool Empty() const { return replies_.empty(); }

 private:
  std::deque<Reply> replies_;
};

class HeadlessDialogs : public Dialogs {
 public:
  // `title` gives the caption of plain messages (the application title).
  explicit HeadlessDialogs(std::function<std::string()> title);
  // The source is not owned; nullptr means default answers.
  void SetAnswerSource(AnswerSource* source) { source_ = source; }
  const std::vector<BoxRecord>& Record() const { return record_; }

  void ShowMessage(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  bool ErrorOkCancel(const std::string& text) override;
  bool WarningNoAbort(const std::string& text) override;
  bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) override;
  void ShowException(const std::string& text) override;

 private:
  BoxAnswer Ask(BoxKind kind, const std::string& caption, const std::string& text, std::string* value);
  std::function<std::string()> title_;
  AnswerSource* source_ = nullptr;
  std::vector<BoxRecord> record_;
};

}  // namespace zub::ui
