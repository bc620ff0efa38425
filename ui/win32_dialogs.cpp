/*
 * Carries out the dialog calls with Windows message boxes that are task-modal and owned by the
 * active window, if it is enabled. The No/Abort warning uses a standard Yes/No box whose buttons a
 * one-shot CBT hook relabels just before the box appears. The input box is a modal form that the
 * application creates and then releases.
 */
#include "ui/win32_dialogs.h"

#include <windows.h>

#include "ui/application.h"
#include "ui/form.h"

namespace zub::ui {

namespace {

// A disabled active window cannot own the box, so in that case the box gets no owner.
HWND Owner() {
  HWND active = GetActiveWindow();
  return active && IsWindowEnabled(active) ? active : nullptr;
}

int Box(const std::string& text, const std::string& caption, UINT flags) {
  // MB_TASKMODAL disables the thread's top-level windows while the box is open, even when it has
  // no owner.
  return MessageBoxA(Owner(), text.c_str(), caption.c_str(), flags | MB_TASKMODAL);
}

// Relabels the Yes and No buttons of the next message box to No and Abort:
// Windows has no box with that pair.
HHOOK g_relabelHook = nullptr;

LRESULT CALLBACK RelabelButtons(int code, WPARAM wp, LPARAM lp) {
  // The first window activated after the hook is set is the message box. The hook relabels it and
  // then removes itself, so windows opened later keep their labels.
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wp);
    SetDlgItemTextA(box, IDYES, "&No");
    SetDlgItemTextA(box, IDNO, "&Abort");
    UnhookWindowsHookEx(g_relabelHook);
    g_relabelHook = nullptr;
    return 0;
  }
  return CallNextHookEx(g_relabelHook, code, wp, lp);
}

class InputForm : public TForm {
 public:
  InputForm(const std::string& caption, const std::string& prompt, const std::string& value) {
    SetCaption(caption);
    SetBorderStyle(TFormBorderStyle::Dialog);
    SetPosition(TPosition::ScreenCenter);
    SetClientSize(280, 105);
    Prompt.SetBounds(8, 8, 264, 13);
    Prompt.SetCaption(prompt);
    Edit.SetBounds(8, 28, 264, 21);
    Edit.SetText(value);
    Ok.SetBounds(112, 68, 75, 25);
    Ok.SetCaption("OK");
    Ok.SetDefault(true);
    Ok.SetModalResult(mrOk);
    Cancel.SetBounds(197, 68, 75, 25);
    Cancel.SetCaption("Cancel");
    Cancel.SetModalResult(mrCancel);
  }
  TLabel Prompt{this};
  TEdit Edit{this};
  TButton Ok{this};
  TButton Cancel{this};
};

}  // namespace

void Win32Dialogs::ShowMessage(const std::string& text) { Box(text, App().Title(), MB_OK); }

bool Win32Dialogs::Confirm(const std::string& text) {
  return Box(text, "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool Win32Dialogs::ErrorOkCancel(const std::string& text) {
  return Box(text, "Error", MB_OKCANCEL | MB_ICONERROR) == IDOK;
}

bool Win32Dialogs::WarningNoAbort(const std::string& text) {
  // The hook only watches the current thread. If it never fires, it is still installed after the
  // box closes, so it is removed here.
  g_relabelHook = SetWindowsHookExA(WH_CBT, RelabelButtons, nullptr, GetCurrentThreadId());
  int r = Box(text, "Warning", MB_YESNO | MB_ICONWARNING);
  if (g_relabelHook) {
    UnhookWindowsHookEx(g_relabelHook);
    g_relabelHook = nullptr;
  }
  // IDNO is the button relabelled "&Abort", so the result is true when the user picks Abort.
  return r == IDNO;
}

bool Win32Dialogs::InputBox(const std::string& caption, const std::string& prompt, std::string& value) {
  InputForm& form = App().CreateForm<InputForm>(caption, prompt, value);
  bool ok = form.ShowModal() == mrOk;
  // `value` changes only on OK. The form is released whether the user confirms or cancels.
  if (ok) value = form.Edit.Text();
  App().ReleaseForm(form);
  return ok;
}

void Win32Dialogs::ShowException(const std::string& text) { Box(text, App().Title(), MB_OK | MB_ICONERROR); }

}  // namespace zub::ui
