// The boxes on real windows, answered by finding and pressing their buttons.
// Needs a display (setup/tests/gui_screens.sh runs it under Xvfb); skips without one.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>

#include "ui/application.h"
#include "ui/tests/win32_display.h"
#include "ui/win32_backend.h"

namespace zub::ui {
namespace {

// Holds the pending check in a global because a thread timer created without a window passes its
// callback no user data; it is cleared once the check succeeds.
std::function<bool()> g_poke;

void CALLBACK Poke(HWND, UINT, UINT_PTR id, DWORD) {
  // Keeps trying until the box is up.
  if (g_poke && g_poke()) {
    // Stops the timer by the id it was created with, so the check runs no more after the answer is
    // given.
    KillTimer(nullptr, id);
    g_poke = nullptr;
  }
}

std::string TextOf(HWND h) {
  char buf[512] = {};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

HWND ChildWithText(HWND parent, const std::string& text) {
  // Walks only the direct children, in z-order, and returns the first whose window text matches
  // exactly.
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (TextOf(c) == text) return c;
  return nullptr;
}

class Win32DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveDisplay()) GTEST_SKIP() << "no display";
    App().SetBackend(std::make_unique<Win32Backend>());
    App().SetTitle("Test Title");
  }
  void TearDown() override { App().DestroyForms(); }
  // Runs `answer` on the box once a window of class/caption exists.
  void WhenShown(const char* cls, const char* caption, std::function<void(HWND)> answer) {
    g_poke = [=] {
      HWND box = FindWindowA(cls, caption);
      // The box may exist before it is shown, so answering waits until it is visible.
      if (!box || !IsWindowVisible(box)) return false;
      answer(box);
      return true;
    };
    // Polls every 100 ms; the thread timer fires from the message loop the waiting box runs on
    // this thread.
    SetTimer(nullptr, 0, 100, Poke);
  }
};

TEST_F(Win32DialogsTest, WarningHasNoAndAbort) {
  for (bool abort : {true, false}) {
    std::string first, second;
    WhenShown("#32770", "Warning", [&](HWND box) {
      first = TextOf(GetDlgItem(box, IDYES));
      second = TextOf(GetDlgItem(box, IDNO));
      // The No/Abort box relabels the standard Yes and No buttons, so IDNO stands for Abort and
      // makes WarningNoAbort return true.
      PostMessageA(box, WM_COMMAND, abort ? IDNO : IDYES, 0);
    });
    EXPECT_EQ(App().GetDialogs().WarningNoAbort("Abort Setup Process ?"), abort);
    EXPECT_EQ(first, "&No");
    EXPECT_EQ(second, "&Abort");
  }
}

TEST_F(Win32DialogsTest, PlainMessageCarriesTheApplicationTitle) {
  bool seen = false;
  WhenShown("#32770", "Test Title", [&](HWND box) {
    seen = ChildWithText(box, "Hello") != nullptr;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  });
  App().GetDialogs().ShowMessage("Hello");
  EXPECT_TRUE(seen);
}

TEST_F(Win32DialogsTest, InputBoxReturnsTheTypedTextOnOkOnly) {
  for (bool ok : {true, false}) {
    std::string prompt;
    // The input box is one of the application's own forms, found by its window class and the
    // caption passed to InputBox.
    WhenShown("ZubForm", "Mount Segment #2", [&](HWND form) {
      prompt = ChildWithText(form, "Directory Path:") ? "found" : "";
      HWND edit = FindWindowExA(form, nullptr, "Edit", nullptr);
      SetWindowTextA(edit, "d:\\disks");
      HWND button = ChildWithText(form, ok ? "OK" : "Cancel");
      PostMessageA(button, BM_CLICK, 0, 0);
    });
    std::string value = "a:\\";
    EXPECT_EQ(App().GetDialogs().InputBox("Mount Segment #2", "Directory Path:", value), ok);
    // Cancel keeps the original text even though the edit field was changed.
    EXPECT_EQ(value, ok ? "d:\\disks" : "a:\\");
  }
}

}  // namespace
}  // namespace zub::ui
