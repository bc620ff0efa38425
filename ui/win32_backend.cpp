/*
 * Connects the UI model to Win32 by giving each TControl a peer that pushes model state into a
 * window. Windowed peers keep an HWND and store the control pointer as a window property, so the
 * window procedures can find the model from any message. ContainerProc serves forms and containers
 * alike. It paints window-less children into an off-screen bitmap, routes clicks to them, and
 * turns child notifications into model calls run through RunHandler. FromWindow marks a change
 * that came from the window, so the Sync it causes does not write back into that window. The
 * backend must be constructed before any form is attached, because it registers the classes and
 * sets the shared state the timer callback reads.
 */
#include "ui/win32_backend.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <vector>

#include "ui/application.h"
#include "ui/win32_dialogs.h"
#include "ui/win32_paint.h"

namespace zub::ui {

namespace {

// Both classes are registered with ContainerProc; forms and nested containers are told apart by a
// dynamic_cast to TForm, not by class.
const char kFormClass[] = "ZubForm";
const char kContainerClass[] = "ZubContainer";
// Each windowed peer stores its TControl pointer under this name. A window without it yields null
// from ControlOf, and the handlers then fall back to default processing.
const char kControlProp[] = "ZubControl";
// Set on a flat button while the mouse is over it.
const char kHotProp[] = "ZubHot";
// The system's window procedure of a subclassed control.
const char kBaseProcProp[] = "ZubBaseProc";

// SetTimer ids are kept in both directions: by id for TimerProc dispatch and by timer for
// TimerChanged and TimerDestroyed. Those two methods keep the maps in step. terminated ends every
// message loop, and icon is applied only to forms attached after it is set.
struct BackendState {
  std::map<UINT_PTR, TTimer*> timerById;
  std::map<TTimer*, UINT_PTR> idByTimer;
  bool terminated = false;
  HICON icon = nullptr;
};
// TimerProc is a plain callback with no context, so it reaches the timers through this pointer.
// The constructor sets it, and the destructor clears it only if it still points at that backend's
// state.
BackendState* g_state = nullptr;

TControl* ControlOf(HWND hwnd) { return static_cast<TControl*>(GetPropA(hwnd, kControlProp)); }

HWND HandleOf(const TControl* c);

// ---- peers ----

class WindowPeer : public ControlPeer {
 public:
  WindowPeer(TControl& control, HWND hwnd) : control_(control), hwnd_(hwnd) {
    SetPropA(hwnd_, kControlProp, &control_);
  }
  // The property is removed before destruction, so messages sent while the window dies reach no
  // model and take the default path. Nothing is done if the window is already gone, for example
  // destroyed along with its parent.
  ~WindowPeer() override {
    if (IsWindow(hwnd_)) {
      RemovePropA(hwnd_, kControlProp);
      DestroyWindow(hwnd_);
    }
  }
  HWND Handle() const { return hwnd_; }
  // Skipped inside FromWindow, so a model change caused by the window itself (typing, a resize) is
  // not written back into that same window from within its own message.
  void Sync() override {
    if (fromWindow_) return;
    SyncWindow();
  }
  // UpdateWindow sends WM_PAINT at once, so the repaint happens now rather than when the queue
  // next goes idle.
  void Repaint() override {
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
  }
  // Applies a change that came from the window itself without echoing it back.
  template <class F>
  void FromWindow(F f) {
    // Sync on this peer checks the flag, so any Sync that f triggers on this peer does nothing.
    fromWindow_ = true;
    f();
    fromWindow_ = false;
  }

 protected:
  // Visibility uses SW_SHOWNA, so showing a control does not activate it; the enabled state is
  // changed only when it differs from the model.
  virtual void SyncWindow() {
    SyncBounds();
    ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
    if ((IsWindowEnabled(hwnd_) != FALSE) != control_.Enabled()) EnableWindow(hwnd_, control_.Enabled());
    SyncText(control_.Caption());
    // FALSE asks for no redraw on the font change; the InvalidateRect that follows repaints once.
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(control_.Font())), FALSE);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  // GetWindowRect gives screen coordinates; mapping the RECT as two POINTs into the parent's
  // client space makes it comparable with the parent-relative Left and Top. The window is moved
  // only on a difference, which avoids needless move and size messages.
  void SyncBounds() {
    RECT r;
    GetWindowRect(hwnd_, &r);
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
    if (r.left != control_.Left() || r.top != control_.Top() || r.right - r.left != control_.Width() ||
        r.bottom - r.top != control_.Height())
      MoveWindow(hwnd_, control_.Left(), control_.Top(), control_.Width(), control_.Height(), TRUE);
  }
  // Sets the text only when it differs. The length is compared first, and the content is read back
  // only if the lengths match: for a window holding "abc" and a model holding "abd", both lengths
  // are 3, the read gives "abc", and the text is set. Resetting identical text on an edit would
  // raise another EN_CHANGE for Command to handle.
  void SyncText(const std::string& text) {
    char buf[2];
    int len = GetWindowTextLengthA(hwnd_);
    if (len == static_cast<int>(text.size())) {
      // The buffer has one extra byte for the terminator GetWindowTextA writes; the resize then
      // drops it.
      std::string current(static_cast<size_t>(len) + 1, '\0');
      GetWindowTextA(hwnd_, &current[0], len + 1);
      current.resize(static_cast<size_t>(len));
      if (current == text) return;
    }
    (void)buf;
    SetWindowTextA(hwnd_, text.c_str());
  }

  TControl& control_;
  HWND hwnd_;
  bool fromWindow_ = false;
};

// Forms: the frame follows the client size the model holds.
class FormPeer : public WindowPeer {
 public:
  using WindowPeer::WindowPeer;

 protected:
  // The model holds the client size, so the outer size comes from AdjustWindowRectEx with the
  // window's current styles, and SetWindowPos is given the outer width and height. Maximized forms
  // are skipped because ShowForm sizes them to the screen. The client rect is compared with
  // ClientWidth and ClientHeight, and the window origin with Left and Top.
  void SyncWindow() override {
    auto& form = static_cast<TForm&>(control_);
    SyncText(form.Caption());
    if (form.WindowState() != TWindowState::Maximized) {
      RECT r{0, 0, form.ClientWidth(), form.ClientHeight()};
      // FALSE: the frame is computed with no menu bar.
      AdjustWindowRectEx(&r, GetWindowLongA(hwnd_, GWL_STYLE), FALSE, GetWindowLongA(hwnd_, GWL_EXSTYLE));
      RECT now;
      GetWindowRect(hwnd_, &now);
      RECT client;
      GetClientRect(hwnd_, &client);
      if (client.right != form.ClientWidth() || client.bottom != form.ClientHeight() || now.left != form.Left() ||
          now.top != form.Top())
        SetWindowPos(hwnd_, nullptr, form.Left(), form.Top(), r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The topmost band is switched with SetWindowPos and HWND_TOPMOST or HWND_NOTOPMOST, and only
    // when the WS_EX_TOPMOST bit disagrees with StayOnTop.
    bool topmost = (GetWindowLongA(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    if (topmost != form.StayOnTop())
      SetWindowPos(hwnd_, form.StayOnTop() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // painted_ holds the caption settings last drawn. When they change, RDW_FRAME invalidates the
    // non-client area, so WM_NCPAINT repaints the caption bar with the new settings.
    if (!(form.CaptionPainter() == painted_)) {
      painted_ = form.CaptionPainter();
      RedrawWindow(hwnd_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  GradientCaption painted_;
};

// Panels, pages, page books, group boxes: our own class, painted by us.
class ContainerPeer : public WindowPeer {
 public:
  using WindowPeer::WindowPeer;

 protected:
  // Containers carry no text or font of their own. Visibility is read from the WS_VISIBLE style
  // bit, and ShowWindow is called only on a change.
  void SyncWindow() override {
    SyncBounds();
    bool visible = control_.Visible();
    if (((GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0) != visible)
      ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    EnableWindow(hwnd_, control_.Enabled());
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
};

// The system's controls.
class NativePeer : public WindowPeer {
 public:
  using WindowPeer::WindowPeer;

 protected:
  void SyncWindow() override {
    SyncBounds();
    ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
    if ((IsWindowEnabled(hwnd_) != FALSE) != control_.Enabled()) EnableWindow(hwnd_, control_.Enabled());
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(control_.Font())), FALSE);
    switch (control_.Window()) {
      case WindowKind::Memo: {
        auto& memo = static_cast<TMemo&>(control_);
        std::string text = memo.Lines.Text();
        if (text.size() >= 2) text.resize(text.size() - 2);  // no empty line after the last
        SyncText(text);
        // EM_SETREADONLY takes the flag in wParam and is sent on every sync.
        SendMessageA(hwnd_, EM_SETREADONLY, memo.ReadOnly(), 0);
        break;
      }
      case WindowKind::Edit:
        SyncText(static_cast<TEdit&>(control_).Text());
        break;
      // The drop-down list shares the TListBox model but is a combo box; SyncList picks the CB_ or
      // LB_ messages to match.
      case WindowKind::ListBox:
      case WindowKind::CheckListBox:
      case WindowKind::DropDownList:
        SyncList(static_cast<TListBox&>(control_));
        break;
      case WindowKind::ProgressBar: {
        auto& bar = static_cast<TProgressBar&>(control_);
        // The range is set before the position, so the new position is not clamped to the old
        // range; PBM_SETRANGE32 allows limits beyond 16 bits.
        SendMessageA(hwnd_, PBM_SETRANGE32, bar.Min(), bar.Max());
        SendMessageA(hwnd_, PBM_SETPOS, bar.Position(), 0);
        break;
      }
      case WindowKind::CheckBox:
        SyncText(control_.Caption());
        SendMessageA(hwnd_, BM_SETCHECK, static_cast<TCheckBox&>(control_).Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
      case WindowKind::RadioButton:
        SyncText(control_.Caption());
        SendMessageA(hwnd_, BM_SETCHECK, static_cast<TRadioButton&>(control_).Checked() ? BST_CHECKED : BST_UNCHECKED,
                     0);
        break;
      default:
        SyncText(control_.Caption());
        break;
    }
    // Owner-drawn: ticks, glyphs and the enabled look are ours to repaint.
    if (control_.Window() == WindowKind::CheckListBox || control_.Window() == WindowKind::FlatButton) {
      // Clearing the hot mark stops a flat button that was hidden or disabled under the mouse from
      // coming back drawn raised.
      if (!control_.Enabled() || !control_.Visible()) RemovePropA(hwnd_, kHotProp);
      InvalidateRect(hwnd_, nullptr, FALSE);
    }
  }

 private:
  // Items are rebuilt only when the string list differs from shown_. A sync that only changes the
  // selection therefore does not reset the content and scroll position. The selection is sent on
  // every call; an ItemIndex of -1 clears it.
  void SyncList(TListBox& list) {
    bool combo = list.Window() == WindowKind::DropDownList;
    std::vector<std::string> shown;
    for (int i = 0; i < list.Items.Count(); ++i) shown.push_back(list.Items[i]);
    if (shown != shown_) {
      shown_ = shown;
      SendMessageA(hwnd_, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
      for (const std::string& s : shown)
        SendMessageA(hwnd_, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    if (list.Window() == WindowKind::CheckListBox) {
      // Owner-drawn: the rows follow the font, never smaller than the tick box.
      TEXTMETRICA tm{};
      HDC dc = GetDC(hwnd_);
      HGDIOBJ old = SelectObject(dc, FontHandle(list.Font()));
      GetTextMetricsA(dc, &tm);
      SelectObject(dc, old);
      ReleaseDC(hwnd_, dc);
      // The row height is the larger of the font's text height plus one and the tick box plus two,
      // so a small font never clips the box.
      int height = std::max<int>(tm.tmHeight + 1, kCheckBoxSize + 2);
      // The height is set only on a change, because setting it makes the list lay out its rows
      // again.
      if (SendMessageA(hwnd_, LB_GETITEMHEIGHT, 0, 0) != height) SendMessageA(hwnd_, LB_SETITEMHEIGHT, 0, height);
    }
    SendMessageA(hwnd_, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(list.ItemIndex()), 0);
  }
  // Strings last put into the window. It starts empty, so the first sync with any items fills the
  // list.
  std::vector<std::string> shown_;
};

// Window-less controls: drawn by the parent; a change repaints the old and new place.
class GraphicPeer : public ControlPeer {
 public:
  // last_ starts at the current bounds, so the first Sync invalidates the place the control
  // actually occupies.
  explicit GraphicPeer(TControl& control) : control_(control) { last_ = Bounds(); }
  // With no window of its own, the control is redrawn by the parent's Paint, so the old and new
  // rectangles are invalidated on the parent. If the parent has no window yet, last_ is left
  // unchanged, and a later Sync still clears the older place.
  void Sync() override {
    HWND parent = HandleOf(control_.Parent());
    if (!parent) return;
    RECT now = Bounds();
    InvalidateRect(parent, &last_, FALSE);
    InvalidateRect(parent, &now, FALSE);
    last_ = now;
  }
  // UpdateWindow on the parent makes the invalidation from Sync paint at once.
  void Repaint() override {
    Sync();
    if (HWND parent = HandleOf(control_.Parent())) UpdateWindow(parent);
  }

 private:
  RECT Bounds() const {
    return RECT{control_.Left(), control_.Top(), control_.Left() + control_.Width(),
                control_.Top() + control_.Height()};
  }
  TControl& control_;
  RECT last_;
};

// Returns null for a null control, a window-less control with a GraphicPeer, or a control with no
// peer yet. CreatePeer treats a null parent handle as "not yet created".
HWND HandleOf(const TControl* c) {
  if (!c) return nullptr;
  if (auto* p = dynamic_cast<WindowPeer*>(c->Peer.get())) return p->Handle();
  return nullptr;
}

// ---- window procedure of forms and containers ----

void ToggleCheck(CheckListBox& checks, int index) {
  if (index < 0 || index >= checks.Items.Count()) return;
  RunHandler([&] {
    checks.SetChecked(index, !checks.Checked(index));
    if (checks.OnClickCheck) checks.OnClickCheck(index);
  });
}

// Check list boxes: a click on an item's box, or Space, toggles its tick.
// Flat buttons: follow the mouse so they can show raised under it.
LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The base procedure is read from the property on each message; without it the message goes to
  // DefWindowProcA.
  auto base = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kBaseProcProp));
  if (!base) return DefWindowProcA(hwnd, msg, wp, lp);
  TControl* c = ControlOf(hwnd);
  if (c && c->Window() == WindowKind::CheckListBox) {
    auto* checks = static_cast<CheckListBox*>(c);
    if (msg == WM_LBUTTONDOWN && checks->Enabled()) {
      // The cast to short keeps negative x coordinates from wrapping to large positive values.
      int x = static_cast<short>(LOWORD(lp));
      // The hit test runs before the base procedure handles the click and its selection. The high
      // word of the result is nonzero when the point lies outside every item. The tick toggles
      // only left of kCheckListBoxWidth + 2, and only if the window still exists after the base
      // call.
      LRESULT hit = SendMessageA(hwnd, LB_ITEMFROMPOINT, 0, lp);
      LRESULT r = CallWindowProcA(base, hwnd, msg, wp, lp);
      if (HIWORD(hit) == 0 && x < kCheckListBoxWidth + 2 && IsWindow(hwnd))
        ToggleCheck(*checks, static_cast<int>(LOWORD(hit)));
      return r;
    }
    // Space is consumed here and returns 0, so the base list box never sees it.
    if (msg == WM_KEYDOWN && wp == VK_SPACE && checks->Enabled()) {
      ToggleCheck(*checks, static_cast<int>(SendMessageA(hwnd, LB_GETCARETINDEX, 0, 0)));
      return 0;
    }
  } else if (c && c->Window() == WindowKind::FlatButton) {
    // On the first move over the button it is marked hot and asks for one WM_MOUSELEAVE. The
    // property check requests tracking only once per entry, and the leave message clears the mark.
    if (msg == WM_MOUSEMOVE && !GetPropA(hwnd, kHotProp)) {
      SetPropA(hwnd, kHotProp, reinterpret_cast<HANDLE>(1));
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
      TrackMouseEvent(&track);
      InvalidateRect(hwnd, nullptr, FALSE);
    } else if (msg == WM_MOUSELEAVE) {
      RemovePropA(hwnd, kHotProp);
      InvalidateRect(hwnd, nullptr, FALSE);
    }
  }
  // On the last message of the window, the properties are dropped and the original procedure is
  // put back before forwarding.
  if (msg == WM_NCDESTROY) {
    RemovePropA(hwnd, kHotProp);
    RemovePropA(hwnd, kBaseProcProp);
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
  }
  return CallWindowProcA(base, hwnd, msg, wp, lp);
}

// The property is written before the procedure is swapped, because SubclassProc reads it on every
// message, including the first.
void Subclass(HWND hwnd) {
  auto base = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  SetPropA(hwnd, kBaseProcProp, reinterpret_cast<HANDLE>(base));
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc));
}

// Searches from the back because Paint draws in list order, so the control drawn last on top wins
// an overlapping hit. Only visible, enabled window-less controls count. Right and bottom edges are
// exclusive: a control at Left 10 with Width 20 takes x from 10 to 29.
TControl* GraphicAt(TContainer& container, int x, int y) {
  const auto& children = container.Controls();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    TControl* c = *it;
    if (c->Windowed() || !c->Visible() || !c->Enabled()) continue;
    // The background fill takes no clicks: they go to the window.
    if (dynamic_cast<GradientFill*>(c)) continue;
    if (x >= c->Left() && x < c->Left() + c->Width() && y >= c->Top() && y < c->Top() + c->Height()) return c;
  }
  return nullptr;
}

// Double-buffered: the whole client area is drawn into a memory bitmap, background first and then
// window-less children in list order, and only the invalid rectangle is copied out. The max of 1
// keeps a zero-size client area from asking for a zero-size bitmap.
void Paint(HWND hwnd, TContainer& container) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
  HGDIOBJ old = SelectObject(mem, bmp);
  PaintContainerBackground(mem, container, client);
  for (TControl* c : container.Controls())
    if (!c->Windowed() && c->Visible()) PaintGraphicControl(mem, *c);
  BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top,
         mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  EndPaint(hwnd, &ps);
}

std::string WindowText(HWND hwnd) {
  int len = GetWindowTextLengthA(hwnd);
  std::string text(static_cast<size_t>(len) + 1, '\0');
  GetWindowTextA(hwnd, &text[0], len + 1);
  text.resize(static_cast<size_t>(len));
  return text;
}

// Turns a child's notification into a model change. An edit updates its text only when the window
// text differs, and it does so inside FromWindow so the resulting Sync leaves the edit alone.
// Selection changes pass the index the window reports, which is -1 when nothing is selected.
void Command(HWND child, WORD code) {
  TControl* c = ControlOf(child);
  if (!c) return;
  switch (c->Window()) {
    case WindowKind::Edit:
      if (code == EN_CHANGE) {
        auto* edit = static_cast<TEdit*>(c);
        std::string text = WindowText(child);
        if (text != edit->Text())
          static_cast<WindowPeer*>(c->Peer.get())->FromWindow([&] { RunHandler([&] { edit->SetText(text); }); });
      }
      break;
    case WindowKind::Memo:
      if (code == EN_CHANGE) static_cast<TMemo*>(c)->UserEdited(WindowText(child));
      break;
    case WindowKind::DropDownList:
      if (code == CBN_SELCHANGE) {
        int index = static_cast<int>(SendMessageA(child, CB_GETCURSEL, 0, 0));
        RunHandler([&] { static_cast<TListBox*>(c)->SetItemIndex(index); });
      }
      break;
    case WindowKind::ListBox:
    case WindowKind::CheckListBox:
      if (code == LBN_SELCHANGE) {
        int index = static_cast<int>(SendMessageA(child, LB_GETCURSEL, 0, 0));
        RunHandler([&] { static_cast<TListBox*>(c)->SetItemIndex(index); });
      } else if (code == LBN_DBLCLK) {
        if (c->Window() == WindowKind::CheckListBox) {
          auto* checks = static_cast<CheckListBox*>(c);
          // A double-click in a check list toggles the selected item instead of firing DblClick.
          ToggleCheck(*checks, checks->ItemIndex());
        } else {
          RunHandler([&] { c->DblClick(); });
        }
      }
      break;
    default:
      // This default path covers push, flat, check and radio buttons: BN_CLICKED becomes Click.
      if (code == BN_CLICKED) RunHandler([&] { c->Click(); });
      break;
  }
}

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* container = dynamic_cast<TContainer*>(ControlOf(hwnd));
  if (!container) return DefWindowProcA(hwnd, msg, wp, lp);
  auto* form = dynamic_cast<TForm*>(container);
  switch (msg) {
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so the erase is skipped to avoid a flash of
      // background.
      return 1;
    case WM_PAINT:
      Paint(hwnd, *container);
      return 0;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: {
      // A click over a window-less child goes to that child; otherwise it goes to the container.
      // Click fires on button-up, and double-clicks arrive only because the class has CS_DBLCLKS.
      int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
      TControl* target = GraphicAt(*container, x, y);
      if (!target) target = container;
      if (msg == WM_LBUTTONUP)
        RunHandler([&] { target->Click(); });
      else
        RunHandler([&] { target->DblClick(); });
      return 0;
    }
    // Shows the hand over window-less controls that ask for HandPoint; elsewhere the default
    // applies the class's arrow cursor.
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        TControl* target = GraphicAt(*container, p.x, p.y);
        if (target && target->Cursor() == TCursor::HandPoint) {
          SetCursor(LoadCursor(nullptr, IDC_HAND));
          return TRUE;
        }
      }
      break;
    case WM_COMMAND:
      // A zero lParam means a menu or accelerator command, which has no child window to look up.
      if (lp) Command(reinterpret_cast<HWND>(lp), HIWORD(wp));
      return 0;
    case WM_MEASUREITEM: {
      // Sent while the list is being created, before it is known: a first
      // guess that SyncList corrects from the font.
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      m->itemHeight = kCheckBoxSize + 3;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      TControl* c = ControlOf(item.hwndItem);
      if (c && c->Window() == WindowKind::CheckListBox) {
        PaintCheckListItem(item, *static_cast<CheckListBox*>(c));
        return TRUE;
      }
      if (c && c->Window() == WindowKind::FlatButton) {
        PaintFlatButton(item, *static_cast<FlatButton*>(c), GetPropA(item.hwndItem, kHotProp) != nullptr);
        return TRUE;
      }
      break;
    }
    case WM_SIZE:
      // Minimizing reports a 0 by 0 client size, so it is skipped and the model keeps its last
      // bounds. The origin comes from the screen window rect and the size from lParam's client
      // size. FromWindow stops FormPeer from resizing the window back.
      if (form && wp != SIZE_MINIMIZED) {
        auto* peer = static_cast<WindowPeer*>(form->Peer.get());
        RECT window;
        GetWindowRect(hwnd, &window);
        peer->FromWindow([&] { form->SetBounds(window.left, window.top, LOWORD(lp), HIWORD(lp)); });
        if (form->Visible()) RunHandler([&] { form->DoResize(); });
        return 0;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (form && form->OnKeyDown) {
        const bool alt = (lp & (1 << 29)) != 0;  // the context code: Alt is held
        bool handled = false;
        // Returns 0 only when the handler reports the key handled; otherwise the key goes on to
        // default processing, including system keys.
        RunHandler([&] { handled = form->DoKeyDown(static_cast<int>(wp), alt); });
        if (handled) return 0;
      }
      break;
    case WM_CLOSE:
      if (form) {
        // Closing goes through the form's Close, and the default handling, which would destroy the
        // window, is not run.
        RunHandler([&] { form->Close(); });
        return 0;
      }
      break;
    case WM_NCPAINT:
      if (form && form->CaptionPainter().Enabled) {
        // The default frame is drawn first, and the custom caption is painted over it. For
        // WM_NCACTIVATE, wParam gives the new active state directly.
        LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
        PaintCaptionBar(hwnd, *form, GetActiveWindow() == hwnd);
        return r;
      }
      break;
    case WM_NCACTIVATE:
      if (form && form->CaptionPainter().Enabled) {
        LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
        PaintCaptionBar(hwnd, *form, wp != FALSE);
        return r;
      }
      break;
    case WM_SETTEXT:
      if (form && form->CaptionPainter().Enabled) {
        LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
        PaintCaptionBar(hwnd, *form, GetActiveWindow() == hwnd);
        return r;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Check boxes and radio buttons on the container's colour.
      static std::map<uint32_t, HBRUSH> brushes;
      uint32_t rgb = ColorToRGB(container->Color());
      HBRUSH& b = brushes[rgb];
      if (!b) b = CreateSolidBrush(rgb);
      SetBkColor(reinterpret_cast<HDC>(wp), rgb);
      if (TControl* c = ControlOf(reinterpret_cast<HWND>(lp)))
        SetTextColor(reinterpret_cast<HDC>(wp), ColorToRGB(c->Font().Color));
      return reinterpret_cast<LRESULT>(b);
    }
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Callback for EnumThreadWindows: it collects the thread's visible, enabled top-level windows and
// returns TRUE to keep enumerating.
BOOL CALLBACK CollectEnabledWindow(HWND w, LPARAM list) {
  if (IsWindowVisible(w) && IsWindowEnabled(w)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
  return TRUE;
}

// Thread timer with no window: the id alone finds the TTimer. Ids no longer in the map are
// ignored.
void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  if (!g_state) return;
  auto it = g_state->timerById.find(id);
  if (it == g_state->timerById.end()) return;
  TTimer* timer = it->second;
  RunHandler([&] { timer->Fire(); });
}

// The system's window class and styles for a control with a window of the system's.
struct SystemWindow {
  // BUTTON is the default class for push, flat, check and radio buttons; None and Container return
  // before this is ever consulted.
  const char* cls = "BUTTON";
  DWORD style = 0;
  DWORD exStyle = 0;
  // Owner-drawn kinds follow the mouse and the keyboard themselves.
  bool subclass = false;
};

SystemWindow SystemWindowFor(const TControl& control) {
  SystemWindow w;
  switch (control.Window()) {
    case WindowKind::None:
    case WindowKind::Container:
      break;
    case WindowKind::Button:
      w.style = WS_TABSTOP | (static_cast<const TButton&>(control).Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      break;
    case WindowKind::FlatButton:
      w.style = WS_TABSTOP | BS_OWNERDRAW;
      w.subclass = true;
      break;
    case WindowKind::CheckBox:
      // Plain BS_CHECKBOX and BS_RADIOBUTTON do not tick themselves on a click; the check state
      // comes only from the model via BM_SETCHECK in Sync.
      w.style = WS_TABSTOP | BS_CHECKBOX;
      break;
    case WindowKind::RadioButton:
      w.style = WS_TABSTOP | BS_RADIOBUTTON;
      break;
    case WindowKind::Memo: {
      const auto& memo = static_cast<const TMemo&>(control);
      w.cls = "EDIT";
      w.style = WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
      // Without word wrap, lines scroll sideways past the right edge; with it, they wrap at the
      // width.
      if (!memo.WordWrap()) w.style |= ES_AUTOHSCROLL;
      if (memo.ScrollBars() == TScrollStyle::Vertical || memo.ScrollBars() == TScrollStyle::Both) w.style |= WS_VSCROLL;
      if (memo.ScrollBars() == TScrollStyle::Horizontal || memo.ScrollBars() == TScrollStyle::Both)
        w.style |= WS_HSCROLL;
      if (memo.BorderStyle() == TBorderStyle::Single) w.exStyle = WS_EX_CLIENTEDGE;
      break;
    }
    case WindowKind::Edit:
      w.cls = "EDIT";
      w.style = WS_TABSTOP | ES_AUTOHSCROLL;
      w.exStyle = WS_EX_CLIENTEDGE;
      break;
    case WindowKind::DropDownList:
      w.cls = "COMBOBOX";
      w.style = WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
      break;
    case WindowKind::ListBox:
      w.cls = "LISTBOX";
      // LBS_NOTIFY is needed for the LBN_SELCHANGE and LBN_DBLCLK that Command handles.
      // LBS_NOINTEGRALHEIGHT keeps the model's exact height instead of rounding to whole rows.
      w.style = WS_TABSTOP | LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
      w.exStyle = WS_EX_CLIENTEDGE;
      break;
    case WindowKind::CheckListBox:
      w.cls = "LISTBOX";
      // LBS_HASSTRINGS makes the owner-drawn list keep the strings added by LB_ADDSTRING, so they
      // can be read back when painting.
      w.style = WS_TABSTOP | LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
      w.exStyle = WS_EX_CLIENTEDGE;
      w.subclass = true;
      break;
    case WindowKind::ProgressBar:
      w.cls = PROGRESS_CLASSA;
      break;
  }
  return w;
}

// Runs once per process. It initialises the common controls for the progress bar class and
// registers both window classes with the same procedure.
void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ContainerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kFormClass;
  RegisterClassA(&wc);
  wc.lpszClassName = kContainerClass;
  RegisterClassA(&wc);
}

}  // namespace

struct Win32Backend::Impl {
  BackendState state;
  Win32Dialogs dialogs;
  // Not owned; when set, GetDialogs returns it instead of dialogs.
  Dialogs* replacement = nullptr;

  // Handles at most one message without waiting and returns false when the queue is empty. WM_QUIT
  // is not dispatched; it only sets terminated.
  bool PumpOne() {
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return false;
    if (m.message == WM_QUIT) {
      state.terminated = true;
      return true;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
    return true;
  }
  // The condition is checked before each message. WaitMessage blocks until new input arrives,
  // which is why Terminate posts WM_NULL.
  template <class Done>
  void Loop(Done done) {
    while (!done())
      if (!PumpOne()) WaitMessage();
  }

  void CreateChildren(TContainer& container);
  void CreatePeer(TControl& control);
};

// Does nothing if the control already has a peer. Window-less controls get a GraphicPeer even
// without a parent. Windowed ones need the parent's HWND; without it nothing happens, and the
// parent's CreateChildren creates them later. The peer is set before Subclass and Sync, so the
// control property is on the window by then.
void Win32Backend::Impl::CreatePeer(TControl& control) {
  if (control.Peer) return;
  const WindowKind kind = control.Window();
  if (kind == WindowKind::None) {
    control.Peer = std::make_unique<GraphicPeer>(control);
    return;
  }
  HWND parent = HandleOf(control.Parent());
  if (!parent) return;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  if (kind == WindowKind::Container) {
    auto& container = static_cast<TContainer&>(control);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (auto* panel = dynamic_cast<TPanel*>(&container); panel && panel->BorderStyle() == TBorderStyle::Single)
      style |= WS_BORDER;
    HWND h = CreateWindowExA(0, kContainerClass, "", style, control.Left(), control.Top(), control.Width(),
                             control.Height(), parent, nullptr, inst, nullptr);
    control.Peer = std::make_unique<ContainerPeer>(control, h);
    // Children are created before the container's first Sync, and they find the container's handle
    // through the peer just set.
    CreateChildren(container);
    control.Peer->Sync();
    return;
  }
  SystemWindow w = SystemWindowFor(control);
  HWND h = CreateWindowExA(w.exStyle, w.cls, "", WS_CHILD | WS_CLIPSIBLINGS | w.style, control.Left(), control.Top(),
                           control.Width(), control.Height(), parent, nullptr, inst, nullptr);
  control.Peer = std::make_unique<NativePeer>(control, h);
  if (w.subclass) Subclass(h);
  control.Peer->Sync();
}

void Win32Backend::Impl::CreateChildren(TContainer& container) {
  for (TControl* c : container.Controls()) CreatePeer(*c);
}

// Constructing a second backend repoints g_state at the newer state.
Win32Backend::Win32Backend() : impl_(std::make_unique<Impl>()) {
  g_state = &impl_->state;
  RegisterClasses();
}

Win32Backend::~Win32Backend() {
  for (auto& [id, timer] : impl_->state.timerById) KillTimer(nullptr, id);
  if (g_state == &impl_->state) g_state = nullptr;
}

void Win32Backend::SetApplicationIcon(const TPicture& icon) { impl_->state.icon = IconFromPicture(icon); }

// Maps the border style to window styles and sizes the frame from the client size. The form is
// created hidden; ShowForm shows it. The peer is set before CreateChildren so the children find
// the form's handle.
void Win32Backend::AttachForm(TForm& form) {
  DWORD style = WS_CLIPCHILDREN, exStyle = 0;
  switch (form.BorderStyle()) {
    case TFormBorderStyle::None: style |= WS_POPUP; break;
    case TFormBorderStyle::ToolWindow:
    case TFormBorderStyle::SizeToolWin:
      style |= WS_POPUP | WS_CAPTION;
      exStyle |= WS_EX_TOOLWINDOW;
      if (form.BorderStyle() == TFormBorderStyle::SizeToolWin) style |= WS_THICKFRAME;
      break;
    case TFormBorderStyle::Dialog:
      style |= WS_POPUP | WS_CAPTION;
      exStyle |= WS_EX_DLGMODALFRAME;
      break;
    case TFormBorderStyle::Single: style |= WS_OVERLAPPED | WS_CAPTION | WS_MINIMIZEBOX; break;
    case TFormBorderStyle::Sizeable: style |= WS_OVERLAPPEDWINDOW; break;
  }
  // WS_SYSMENU supplies the close button; borderless forms never get it.
  if (!form.NoBorderIcons() && form.BorderStyle() != TFormBorderStyle::None) style |= WS_SYSMENU;
  if (form.StayOnTop()) exStyle |= WS_EX_TOPMOST;
  RECT r{0, 0, form.ClientWidth(), form.ClientHeight()};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  // Later forms are owned by the main form, so they stay above it.
  HWND owner = App().MainForm() && App().MainForm() != &form ? HandleOf(App().MainForm()) : nullptr;
  HWND h = CreateWindowExA(exStyle, kFormClass, form.Caption().c_str(), style, form.Left(), form.Top(),
                           r.right - r.left, r.bottom - r.top, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (impl_->state.icon) {
    SendMessageA(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(impl_->state.icon));
    SendMessageA(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(impl_->state.icon));
  }
  form.Peer = std::make_unique<FormPeer>(form, h);
  impl_->CreateChildren(form);
}

void Win32Backend::AttachControl(TControl& control) { impl_->CreatePeer(control); }

// Does nothing without a window or when the form is already visible. ScreenCenter centres on the
// outer size: on a 1920-wide screen, an 800-wide window gets x = 560. DoShow runs before DoResize,
// after the first paint.
void Win32Backend::ShowForm(TForm& form) {
  HWND h = HandleOf(&form);
  if (!h || form.Visible()) return;
  form.SetVisible(true);
  if (form.WindowState() == TWindowState::Maximized) {
    form.SetBounds(0, 0, ScreenWidth(), ScreenHeight());
    SetWindowPos(h, nullptr, 0, 0, ScreenWidth(), ScreenHeight(), SWP_NOZORDER);
  } else if (form.Position() == TPosition::ScreenCenter) {
    RECT w;
    GetWindowRect(h, &w);
    int x = (ScreenWidth() - (w.right - w.left)) / 2, y = (ScreenHeight() - (w.bottom - w.top)) / 2;
    form.SetBounds(x, y, form.Width(), form.Height());
  }
  ShowWindow(h, SW_SHOW);
  SetForegroundWindow(h);
  UpdateWindow(h);
  RunHandler([&] { form.DoShow(); });
  RunHandler([&] { form.DoResize(); });
}

void Win32Backend::HideForm(TForm& form) {
  form.SetVisible(false);
  if (HWND h = HandleOf(&form)) ShowWindow(h, SW_HIDE);
}

// Disables every other visible, enabled window of the thread, then loops until ModalResult is set
// or the app terminates. A termination with no result becomes mrCancel. If DoClose returns None,
// the result is reset and the loop resumes. Only windows that still exist are re-enabled, and this
// happens before HideForm.
int Win32Backend::ShowModal(TForm& form) {
  form.SetModal(true);
  // Every other form stops taking input while this one is up.
  std::vector<HWND> disabled;
  EnumThreadWindows(GetCurrentThreadId(), CollectEnabledWindow, reinterpret_cast<LPARAM>(&disabled));
  HWND self = HandleOf(&form);
  for (HWND w : disabled)
    if (w != self) EnableWindow(w, FALSE);
  ShowForm(form);
  for (;;) {
    impl_->Loop([&] { return form.ModalResult() != mrNone || impl_->state.terminated; });
    if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
    TCloseAction action = TCloseAction::Hide;
    RunHandler([&] { action = form.DoClose(); });
    if (action != TCloseAction::None || impl_->state.terminated) break;
    form.SetModalResult(mrNone);
  }
  for (HWND w : disabled)
    if (w != self && IsWindow(w)) EnableWindow(w, TRUE);
  form.SetModal(false);
  HideForm(form);
  return form.ModalResult();
}

// Returns only once terminated is set, by WM_QUIT or by Terminate.
void Win32Backend::Run(TForm& mainForm) {
  ShowForm(mainForm);
  impl_->Loop([&] { return impl_->state.terminated; });
}

// Drains the queue without waiting; a WM_QUIT found here also sets terminated.
void Win32Backend::ProcessMessages() {
  while (impl_->PumpOne()) {
  }
}

// WM_NULL posted to the thread wakes a loop blocked in WaitMessage, so it checks the flag again.
void Win32Backend::Terminate() {
  impl_->state.terminated = true;
  PostMessageA(nullptr, WM_NULL, 0, 0);
}

// Any existing timer is killed and a new one made, so a change of interval restarts the count. A
// disabled timer or one with interval 0 gets none. If SetTimer returns 0, the timer is left
// unregistered.
void Win32Backend::TimerChanged(TTimer& timer) {
  auto& s = impl_->state;
  auto it = s.idByTimer.find(&timer);
  if (it != s.idByTimer.end()) {
    KillTimer(nullptr, it->second);
    s.timerById.erase(it->second);
    s.idByTimer.erase(it);
  }
  if (timer.Enabled() && timer.Interval() > 0) {
    UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(timer.Interval()), TimerProc);
    if (id) {
      s.timerById[id] = &timer;
      s.idByTimer[&timer] = id;
    }
  }
}

void Win32Backend::TimerDestroyed(TTimer& timer) {
  auto& s = impl_->state;
  auto it = s.idByTimer.find(&timer);
  if (it == s.idByTimer.end()) return;
  KillTimer(nullptr, it->second);
  s.timerById.erase(it->second);
  s.idByTimer.erase(it);
}

// Uses the screen DC. Empty text is measured as a space, so the height is one line while the width
// is reported as 0. With a positive wrap width, DT_WORDBREAK keeps lines within it and the height
// grows with the number of lines.
TextExtent Win32Backend::MeasureText(const TFont& font, const std::string& text, int wordWrapWidth) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontHandle(font));
  RECT r{0, 0, wordWrapWidth > 0 ? wordWrapWidth : 0, 0};
  const std::string& measured = text.empty() ? std::string(" ") : text;
  DrawTextA(dc, measured.c_str(), static_cast<int>(measured.size()), &r,
            DT_CALCRECT | (wordWrapWidth > 0 ? DT_WORDBREAK : 0));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {text.empty() ? 0 : static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)};
}

int Win32Backend::ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int Win32Backend::ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// A replacement set with SetDialogs takes precedence over the built-in Win32 dialogs.
Dialogs& Win32Backend::GetDialogs() {
  if (impl_->replacement) return *impl_->replacement;
  return impl_->dialogs;
}

void Win32Backend::SetDialogs(Dialogs* dialogs) { impl_->replacement = dialogs; }

}  // namespace zub::ui
