/*
 * Drives the application loop, timers, modal forms and dialog boxes on the headless backend's
 * virtual clock. Each test builds a TwoTimers form and sets handlers that log, close or terminate.
 * It then runs ShowModal or Run and compares the log, the clock and the boxes recorded from
 * scripted answers.
 */
#include <gtest/gtest.h>

#include "ui/form.h"
#include "ui/tests/headless_fixture.h"

namespace zub::ui {
namespace {

using testing::HeadlessTest;

class TwoTimers : public TForm {
 public:
  // Intervals are in milliseconds; the timers stay idle until a test enables them.
  TTimer Slow{300};
  TTimer Fast{100};
  std::vector<std::pair<std::string, int64_t>> Log;
};

TEST_F(HeadlessTest, TimersFireInDueOrderOnTheVirtualClock) {
  auto& form = App().CreateForm<TwoTimers>();
  form.Slow.OnTimer = [&] {
    form.Log.push_back({"slow", Backend().Now()});
    // Slow fires at 300 ms and closes the form, so the log ends there and ShowModal returns
    // mrCancel.
    form.Close();
  };
  form.Fast.OnTimer = [&] { form.Log.push_back({"fast", Backend().Now()}); };
  form.OnShow = [&] {
    // Enabling in OnShow starts both intervals when the form is shown.
    form.Slow.SetEnabled(true);
    form.Fast.SetEnabled(true);
  };
  EXPECT_EQ(form.ShowModal(), mrCancel);
  std::vector<std::pair<std::string, int64_t>> expected = {
      {"fast", 100}, {"fast", 200}, {"slow", 300}};
  EXPECT_EQ(form.Log, expected);
  EXPECT_FALSE(form.Visible());
}

TEST_F(HeadlessTest, DisabledTimerStopsAndRestartsItsInterval) {
  auto& form = App().CreateForm<TwoTimers>();
  int fired = 0;
  form.Fast.OnTimer = [&] {
    ++fired;
    form.Fast.SetEnabled(false);  // one-shot
  };
  form.Fast.SetEnabled(true);
  Backend().At(1000, [&] { form.SetModalResult(mrOk); });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(fired, 1);
  // After the one-shot timer, only the event scheduled at 1000 ms is left, and the clock ends
  // exactly there.
  EXPECT_EQ(Backend().Now(), 1000);
}

TEST_F(HeadlessTest, ModalLoopWithNothingToDoStalls) {
  auto& form = App().CreateForm<TwoTimers>();
  // With no enabled timer and no scheduled event the loop cannot progress, so it raises
  // EHeadlessStall instead of hanging.
  EXPECT_THROW(form.ShowModal(), EHeadlessStall);
}

TEST_F(HeadlessTest, NestedModalAndTerminate) {
  auto& outer = App().CreateForm<TwoTimers>();
  auto& inner = App().CreateForm<TwoTimers>();
  bool innerReturned = false;
  outer.Fast.OnTimer = [&] {
    outer.Fast.SetEnabled(false);
    inner.Fast.SetEnabled(true);
    // The inner modal loop runs inside the outer form's timer handler; Terminate ends it with
    // mrCancel and then ends Run.
    inner.ShowModal();
    innerReturned = true;
  };
  inner.Fast.OnTimer = [&] { App().Terminate(); };
  outer.Fast.SetEnabled(true);
  App().Run();  // outer is the main form
  EXPECT_TRUE(innerReturned);
  EXPECT_EQ(inner.ModalResult(), mrCancel);
  EXPECT_TRUE(App().Terminated());
}

TEST_F(HeadlessTest, CloseOfMainFormRunsOnCloseAndEndsTheRun) {
  auto& form = App().CreateForm<TwoTimers>();
  int closes = 0;
  form.OnClose = [&](TCloseAction&) { ++closes; };
  form.Fast.OnTimer = [&] { form.Close(); };
  form.Fast.SetEnabled(true);
  App().Run();
  // Closing the main form runs OnClose once and terminates the application, so Run returns.
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(App().Terminated());
}

TEST_F(HeadlessTest, OnCloseWithNoneKeepsAModalFormOpen) {
  auto& form = App().CreateForm<TwoTimers>();
  int attempts = 0;
  form.OnClose = [&](TCloseAction& a) {
    // Refusing the first close at 100 ms keeps the form up; the timer closes it again at 200 ms,
    // and that close succeeds.
    if (++attempts == 1) a = TCloseAction::None;
  };
  form.Fast.OnTimer = [&] { form.Close(); };
  form.Fast.SetEnabled(true);
  form.ShowModal();
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(Backend().Now(), 200);
}

TEST_F(HeadlessTest, ExceptionFromAHandlerIsShownAndTheLoopGoesOn) {
  auto& form = App().CreateForm<TwoTimers>();
  int ticks = 0;
  form.Fast.OnTimer = [&] {
    // The first tick throws; the loop shows the message in an Exception box with the application
    // title and an added full stop, and the second tick closes the form.
    if (++ticks == 1) throw Exception("The system cannot find the path specified");
    form.Close();
  };
  form.Fast.SetEnabled(true);
  form.ShowModal();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Kind, BoxKind::Exception);
  EXPECT_EQ(Boxes()[0].Caption, "Test App");
  EXPECT_EQ(Boxes()[0].Text, "The system cannot find the path specified.");
}

TEST_F(HeadlessTest, ProcessMessagesCallsTheTestHook) {
  std::vector<int> calls;
  // The hook receives a running count of ProcessMessages calls.
  Backend().OnProcessMessages = [&](int n) { calls.push_back(n); };
  App().ProcessMessages();
  App().ProcessMessages();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

// ---- dialogs ----

TEST_F(HeadlessTest, EveryBoxIsRecordedWithCaptionAndAnswer) {
  Dialogs& d = App().GetDialogs();
  // Answers are used in order, one per box; PushInput also supplies the text an input box returns.
  answers_.Push(BoxAnswer::Ok);
  answers_.Push(BoxAnswer::No);
  answers_.Push(BoxAnswer::Cancel);
  answers_.Push(BoxAnswer::Abort);
  answers_.PushInput(BoxAnswer::Ok, "typed");
  d.ShowMessage("Hello\rWorld");
  // Confirm answered No and ErrorOkCancel answered Cancel return false; WarningNoAbort returns
  // true on Abort.
  EXPECT_FALSE(d.Confirm("Sure ?"));
  EXPECT_FALSE(d.ErrorOkCancel("Broken"));
  EXPECT_TRUE(d.WarningNoAbort("Abort Setup Process ?"));
  std::string value = "given";
  EXPECT_TRUE(d.InputBox("Caption", "Prompt", value));
  EXPECT_EQ(value, "typed");
  // Out of scripted answers: the default buttons.
  EXPECT_TRUE(d.Confirm("Again ?"));
  EXPECT_FALSE(d.WarningNoAbort("Again ?"));

  // Each record holds the kind, caption, text, answer and input text; only the plain message
  // carries the application title, while the other boxes use fixed captions or the one passed in.
  std::vector<BoxRecord> expected = {
      {BoxKind::Message, "Test App", "Hello\rWorld", BoxAnswer::Ok, ""},
      {BoxKind::Confirm, "Confirm", "Sure ?", BoxAnswer::No, ""},
      {BoxKind::ErrorOkCancel, "Error", "Broken", BoxAnswer::Cancel, ""},
      {BoxKind::WarningNoAbort, "Warning", "Abort Setup Process ?", BoxAnswer::Abort, ""},
      {BoxKind::InputBox, "Caption", "Prompt", BoxAnswer::Ok, "typed"},
      {BoxKind::Confirm, "Confirm", "Again ?", BoxAnswer::Yes, ""},
      {BoxKind::WarningNoAbort, "Warning", "Again ?", BoxAnswer::No, ""},
  };
  EXPECT_EQ(Boxes(), expected);
}

TEST_F(HeadlessTest, CancelledInputBoxKeepsTheText) {
  answers_.PushInput(BoxAnswer::Cancel, "ignored");
  std::string value = "given";
  // Cancel leaves value untouched even though the scripted answer carries text.
  EXPECT_FALSE(App().GetDialogs().InputBox("C", "P", value));
  EXPECT_EQ(value, "given");
}

TEST_F(HeadlessTest, AnswerThatIsNoButtonOfTheBoxIsRefused) {
  answers_.Push(BoxAnswer::Yes);
  // Yes is not a button of the No/Abort box, so that scripted answer is refused with an Exception.
  EXPECT_THROW(App().GetDialogs().WarningNoAbort("x"), Exception);
}

TEST_F(HeadlessTest, ReplyActionRunsBeforeTheAnswer) {
  bool ran = false;
  // The action pushed with an answer runs when the box takes that answer, before ShowMessage
  // returns.
  answers_.Push(BoxAnswer::Ok, [&] { ran = true; });
  App().GetDialogs().ShowMessage("x");
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace zub::ui
