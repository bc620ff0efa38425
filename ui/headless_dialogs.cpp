/*
 * Answers dialog boxes without showing them. Each public call maps to a box kind and a fixed or
 * title caption. Ask gets an answer from the answer source, or the kind's default button when
 * there is none. It checks that the answer is a button of that box and appends the box with its
 * answer to the record. ScriptedAnswers gives answers from a queue of replies and falls back to
 * the defaults once the queue is empty.
 */
#include "ui/headless_dialogs.h"

#include "base/exceptions.h"

namespace zub::ui {

const char* BoxKindName(BoxKind kind) {
  switch (kind) {
    case BoxKind::Message: return "message";
    case BoxKind::Confirm: return "confirm";
    case BoxKind::ErrorOkCancel: return "error";
    case BoxKind::WarningNoAbort: return "warning";
    case BoxKind::InputBox: return "input";
    case BoxKind::Exception: return "exception";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

const char* BoxAnswerName(BoxAnswer answer) {
  switch (answer) {
    case BoxAnswer::Ok: return "OK";
    case BoxAnswer::Cancel: return "Cancel";
    case BoxAnswer::Yes: return "Yes";
    case BoxAnswer::No: return "No";
    case BoxAnswer::Abort: return "Abort";
  }
  return "?";
}

BoxAnswer DefaultAnswer(BoxKind kind) {
  switch (kind) {
    case BoxKind::Confirm: return BoxAnswer::Yes;
    case BoxKind::WarningNoAbort: return BoxAnswer::No;
    // Message, error, exception and input boxes all default to Ok.
    default: return BoxAnswer::Ok;
  }
}

void ScriptedAnswers::Push(BoxAnswer answer, std::function<void()> before) {
  // SetValue stays false, so an input box answered by this reply keeps the text it was given.
  replies_.push_back({answer, std::move(before), "", false});
}

void ScriptedAnswers::PushInput(BoxAnswer answer, const std::string& value) {
  replies_.push_back({answer, nullptr, value, true});
}

BoxAnswer ScriptedAnswers::Answer(const BoxRecord& box, std::string& value) {
  if (replies_.empty()) return DefaultAnswer(box.Kind);
  Reply r = std::move(replies_.front());
  replies_.pop_front();
  // The action runs before the reply's text is applied, and before Ask checks the answer.
  if (r.Before) r.Before();
  if (r.SetValue) value = r.Value;
  return r.Answer;
}

HeadlessDialogs::HeadlessDialogs(std::function<std::string()> title) : title_(std::move(title)) {}

BoxAnswer HeadlessDialogs::Ask(BoxKind kind, const std::string& caption, const std::string& text,
                               std::string* value) {
  BoxRecord box;
  box.Kind = kind;
  box.Caption = caption;
  box.Text = text;
  // The source edits a copy, so the caller's text changes only when the box is answered Ok; on
  // Cancel the original is kept and recorded.
  std::string v = value ? *value : std::string();
  BoxAnswer answer = source_ ? source_->Answer(box, v) : DefaultAnswer(kind);
  // A box can only be answered with one of its own buttons.
  auto allowed = [&](BoxAnswer a) {
    switch (kind) {
      case BoxKind::Message:
      case BoxKind::Exception: return a == BoxAnswer::Ok;
      case BoxKind::Confirm: return a == BoxAnswer::Yes || a == BoxAnswer::No;
      case BoxKind::ErrorOkCancel:
      case BoxKind::InputBox: return a == BoxAnswer::Ok || a == BoxAnswer::Cancel;
      case BoxKind::WarningNoAbort: return a == BoxAnswer::No || a == BoxAnswer::Abort;
    }
    return false;
  };
  // An answer that is not one of the box's buttons throws before the box is recorded.
  if (!allowed(answer)) throw zub::Exception(std::string("No such button on a ") + BoxKindName(kind) + " box");
  box.Answer = answer;
  if (value) {
    if (answer == BoxAnswer::Ok) *value = v;
    box.Value = *value;
  }
  record_.push_back(box);
  return answer;
}

void HeadlessDialogs::ShowMessage(const std::string& text) { Ask(BoxKind::Message, title_(), text, nullptr); }

bool HeadlessDialogs::Confirm(const std::string& text) {
  return Ask(BoxKind::Confirm, "Confirm", text, nullptr) == BoxAnswer::Yes;
}

bool HeadlessDialogs::ErrorOkCancel(const std::string& text) {
  return Ask(BoxKind::ErrorOkCancel, "Error", text, nullptr) == BoxAnswer::Ok;
}

bool HeadlessDialogs::WarningNoAbort(const std::string& text) {
  // Only Abort returns true; No, the default, returns false.
  return Ask(BoxKind::WarningNoAbort, "Warning", text, nullptr) == BoxAnswer::Abort;
}

bool HeadlessDialogs::InputBox(const std::string& caption, const std::string& prompt, std::string& value) {
  return Ask(BoxKind::InputBox, caption, prompt, &value) == BoxAnswer::Ok;
}

void HeadlessDialogs::ShowException(const std::string& text) { Ask(BoxKind::Exception, title_(), text, nullptr); }

}  // namespace zub::ui
