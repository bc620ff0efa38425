// The control model. A control holds the state the program logic reads and
// writes; a backend mirrors that state into real windows (win32) or keeps none
// (headless). The logic never sees a window handle.
//
// Properties are read as Name() and written as SetName(v); every write tells
// the control's peer (if a backend gave it one) so the screen follows.
// Events are std::function members named OnClick, OnDblClick, ...; they carry
// no sender.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/color.h"
#include "ui/picture.h"

namespace zub::ui {

class TContainer;
class TForm;

// A property with a getter and a setter that reports the change.
#define ZUB_UI_PROPERTY(Type, Name, Init)                  \
 public:                                                  \
  const Type& Name() const { return Name##_; }            \
  void Set##Name(const Type& value) {                     \
    if (Name##_ == value) return;                         \
    Name##_ = value;                                      \
    Changed();                                            \
  }                                                       \
                                                          \
 private:                                                 \
  Type Name##_ = Init;                                    \
                                                          \
 public:

struct TFont {
  std::string Name = "MS Sans Serif";
  int Size = 8;  // points
  TColor Color = clWindowText;
  bool Bold = false;
  bool Italic = false;
  // Character height in pixels at 96 dots per inch (26 points give 35).
  int PixelHeight() const { return (Size * 96 + 36) / 72; }
  bool operator==(const TFont& o) const {
    return Name == o.Name && Size == o.Size && Color == o.Color && Bold == o.Bold && Italic == o.Italic;
  }
  bool operator!=(const TFont& o) const { return !(*this == o); }
};

enum class TAlignment { LeftJustify, RightJustify, Center };
enum class TCursor { Default, HandPoint, HourGlass };
enum class TBevelCut { None, Lowered, Raised };
enum class TBorderStyle { None, Single };
enum class TShadowPosition { LeftTop, LeftBottom, RightBottom, RightTop };
enum class TScrollStyle { None, Horizontal, Vertical, Both };

// What a backend attaches to a control: it re-reads the control's state on Sync.
class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual void Sync() = 0;
  // Paint now what has changed (the platform's Update/Repaint).
  virtual void Repaint() {}
};

// The window a backend makes for a control. Each control kind names its own,
// so that a backend picks the window by the kind and not by the class tree.
enum class WindowKind {
  None,          // no window: drawn by its parent
  Container,     // a window of the backend's own that draws the graphic children
  Button,        // push button
  FlatButton,    // owner-drawn flat button with a glyph
  CheckBox,
  RadioButton,
  Memo,          // multi-line edit
  Edit,          // one-line edit
  ListBox,
  CheckListBox,  // owner-drawn list with a tick box per item
  DropDownList,  // combo box with a fixed list
  ProgressBar,
};

class TControl {
 public:
  explicit TControl(TContainer* parent);
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  // The window this control needs.
  virtual WindowKind Window() const { return WindowKind::None; }
  // Controls with a window of their own (buttons, edits, lists, containers);
  // the others are drawn by their parent.
  bool Windowed() const { return Window() != WindowKind::None; }

  TContainer* Parent() const { return parent_; }
  TForm* OwnerForm() const;

  ZUB_UI_PROPERTY(int, Left, 0)
  ZUB_UI_PROPERTY(int, Top, 0)
  ZUB_UI_PROPERTY(int, Width, 0)
  ZUB_UI_PROPERTY(int, Height, 0)
  ZUB_UI_PROPERTY(bool, Visible, true)
  ZUB_UI_PROPERTY(bool, Enabled, true)
  ZUB_UI_PROPERTY(std::string, Caption, "")
  ZUB_UI_PROPERTY(TFont, Font, TFont())
  ZUB_UI_PROPERTY(TColor, Color, clBtnFace)
  ZUB_UI_PROPERTY(TCursor, Cursor, TCursor::Default)

  void SetBounds(int left, int top, int width, int height);
  // Font parts, each a change of its own.
  void SetFontSize(int points);
  void SetFontColor(TColor color);

  // Repaints the control at once.
  void Repaint();

  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  // Fire the events as the user's action would (backends and tests).
  virtual void Click();
  virtual void DblClick();

  // The backend's object for this control, if any.
  std::unique_ptr<ControlPeer> Peer;

 protected:
  // Called after every property change: sizes itself if it does, then syncs the peer.
  void Changed();
  virtual void AdjustSize() {}

 private:
  friend class TContainer;
  TContainer* parent_;
  bool adjusting_ = false;
};

// A control that holds others. Children are not owned: forms own their
// controls as members and destroy them before the container.
class TContainer : public TControl {
 public:
  using TControl::TControl;
  ~TContainer() override;
  WindowKind Window() const override { return WindowKind::Container; }
  const std::vector<TControl*>& Controls() const { return controls_; }

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
};

// Plain text label, drawn by its parent.
class TLabel : public TControl {
 public:
  explicit TLabel(TContainer* parent);
  ZUB_UI_PROPERTY(TAlignment, Alignment, TAlignment::LeftJustify)
  ZUB_UI_PROPERTY(bool, AutoSize, true)
  ZUB_UI_PROPERTY(bool, WordWrap, false)
  ZUB_UI_PROPERTY(bool, Transparent, false)

 protected:
  void AdjustSize() override;
  // Extra pixels the label needs around its text.
  virtual int ExtraWidth() const { return 0; }
  virtual int ExtraHeight() const { return 0; }
};

// Label with a drop shadow: the text drawn again in ShadowColor, ShadowSize
// pixels away, under the text itself.
class ShadowLabel : public TLabel {
 public:
  explicit ShadowLabel(TContainer* parent);
  ZUB_UI_PROPERTY(TColor, ShadowColor, clBtnHighlight)
  ZUB_UI_PROPERTY(int, ShadowSize, 1)
  ZUB_UI_PROPERTY(TShadowPosition, ShadowPos, TShadowPosition::LeftTop)

 protected:
  int ExtraWidth() const override { return ShadowSize(); }
  int ExtraHeight() const override { return ShadowSize(); }
};

// A still picture: bitmap, icon, JPEG or PNG.
class TImage : public TControl {
 public:
  explicit TImage(TContainer* parent);
  ZUB_UI_PROPERTY(bool, AutoSize, false)
  ZUB_UI_PROPERTY(bool, Stretch, false)
  ZUB_UI_PROPERTY(bool, Transparent, false)

  const TPicture& Picture() const { return picture_; }
  // Loads a picture file; raises EFOpenError or EInvalidGraphic.
  void LoadFromFile(const std::string& path);
  void SetPicture(TPicture picture);

 protected:
  void AdjustSize() override;

 private:
  TPicture picture_;
};

// An animated GIF: shows every frame for its delay, looping when asked.
class AnimatedImage : public TControl {
 public:
  explicit AnimatedImage(TContainer* parent);
  ~AnimatedImage() override;
  ZUB_UI_PROPERTY(bool, AutoSize, true)
  ZUB_UI_PROPERTY(bool, Stretch, false)
  ZUB_UI_PROPERTY(bool, Loop, true)
  ZUB_UI_PROPERTY(bool, Transparent, false)

  const TPicture& Image() const { return image_; }
  void LoadFromFile(const std::string& path);
  void SetImage(TPicture picture);
  void SetAnimate(bool on);
  int FrameIndex() const { return frame_; }
  void SetFrameIndex(int index);

 protected:
  void AdjustSize() override;

 private:
  void Schedule();
  TPicture image_;
  bool animate_ = false;
  int frame_ = 0;
  std::unique_ptr<class TTimer> timer_;
};

// Panel: a container with an outer and an inner bevel and an optional border.
class TPanel : public TContainer {
 public:
  explicit TPanel(TContainer* parent);
  ZUB_UI_PROPERTY(TBevelCut, BevelOuter, TBevelCut::Raised)
  ZUB_UI_PROPERTY(TBevelCut, BevelInner, TBevelCut::None)
  ZUB_UI_PROPERTY(int, BevelWidth, 1)
  ZUB_UI_PROPERTY(TBorderStyle, BorderStyle, TBorderStyle::None)
};

// Gauge: a horizontal bar filled in ForeColor up to Progress of MaxValue.
class PercentGauge : public TControl {
 public:
  explicit PercentGauge(TContainer* parent);
  ZUB_UI_PROPERTY(int, MinValue, 0)
  ZUB_UI_PROPERTY(TColor, ForeColor, clBlack)
  ZUB_UI_PROPERTY(TColor, BackColor, clWhite)
  ZUB_UI_PROPERTY(TBorderStyle, BorderStyle, TBorderStyle::Single)
  ZUB_UI_PROPERTY(bool, ShowText, true)
  int MaxValue() const { return max_; }
  void SetMaxValue(int value);
  // Progress is kept between MinValue and MaxValue.
  int Progress() const { return progress_; }
  void SetProgress(int value);
  void AddProgress(int value) { SetProgress(progress_ + value); }
  int PercentDone() const;

 private:
  int max_ = 100;
  int progress_ = 0;
};

// Gradient background: Steps horizontal bands from StartColor (top) to EndColor.
class GradientFill : public TControl {
 public:
  explicit GradientFill(TContainer* parent);
  ZUB_UI_PROPERTY(TColor, StartColor, clBlue)
  ZUB_UI_PROPERTY(TColor, EndColor, clBlack)
  ZUB_UI_PROPERTY(int, Steps, 255)
};

enum class TBevelShape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine };
class TBevel : public TControl {
 public:
  using TControl::TControl;
  ZUB_UI_PROPERTY(TBevelShape, Shape, TBevelShape::Box)
  ZUB_UI_PROPERTY(TBevelCut, Style, TBevelCut::Lowered)
};

// ---- windowed controls ----

class TButton : public TControl {
 public:
  using TControl::TControl;
  WindowKind Window() const override { return WindowKind::Button; }
  ZUB_UI_PROPERTY(int, ModalResult, 0)
  ZUB_UI_PROPERTY(bool, Default, false)
  ZUB_UI_PROPERTY(bool, CancelButton, false)
  // A click also sets the form's ModalResult when this is not 0.
  void Click() override;
};

// Flat button with a small picture.
class FlatButton : public TButton {
 public:
  using TButton::TButton;
  WindowKind Window() const override { return WindowKind::FlatButton; }
  ZUB_UI_PROPERTY(bool, Flat, true)
  const TPicture& Glyph() const { return glyph_; }
  void SetGlyph(TPicture glyph) {
    glyph_ = std::move(glyph);
    Changed();
  }

 private:
  TPicture glyph_;
};

class TCheckBox : public TControl {
 public:
  using TControl::TControl;
  WindowKind Window() const override { return WindowKind::CheckBox; }
  bool Checked() const { return checked_; }
  // Raises OnClick, as the platform does whenever the state changes.
  void SetChecked(bool checked);
  void Click() override;

 private:
  bool checked_ = false;
};

// Radio buttons with the same parent form one group: checking one unchecks
// the others.
class TRadioButton : public TControl {
 public:
  using TControl::TControl;
  WindowKind Window() const override { return WindowKind::RadioButton; }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  void Click() override;

 private:
  bool checked_ = false;
};

// Lines of text (memos, list items).
class TStrings {
 public:
  explicit TStrings(std::function<void()> changed) : changed_(std::move(changed)) {}
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int i) const { return lines_.at(i); }
  const std::vector<std::string>& Lines() const { return lines_; }
  void Add(const std::string& line);
  void Clear();
  void Assign(std::vector<std::string> lines);
  // Lines joined with CR LF, as the platform's Text property.
  std::string Text() const;
  // Splits at CR LF, LF or CR.
  void SetText(const std::string& text);
  // Reads a text file's lines; raises EFOpenError.
  void LoadFromFile(const std::string& path);

 private:
  std::vector<std::string> lines_;
  std::function<void()> changed_;
};

class TMemo : public TControl {
 public:
  explicit TMemo(TContainer* parent);
  WindowKind Window() const override { return WindowKind::Memo; }
  TStrings Lines;
  ZUB_UI_PROPERTY(bool, ReadOnly, false)
  ZUB_UI_PROPERTY(bool, WordWrap, true)
  ZUB_UI_PROPERTY(TScrollStyle, ScrollBars, TScrollStyle::None)
  ZUB_UI_PROPERTY(TBorderStyle, BorderStyle, TBorderStyle::Single)
  // Set by the backend when the user edits, without echoing to the window.
  void UserEdited(const std::string& text);
};

class TEdit : public TControl {
 public:
  using TControl::TControl;
  WindowKind Window() const override { return WindowKind::Edit; }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  std::function<void()> OnChange;

 private:
  std::string text_;
};

class TListBox : public TControl {
 public:
  explicit TListBox(TContainer* parent);
  WindowKind Window() const override { return WindowKind::ListBox; }
  TStrings Items;
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  std::function<void()> OnChange;

 protected:
  virtual void ItemsChanged() {}

 private:
  int itemIndex_ = -1;
};

// List box with a tick box per item.
class CheckListBox : public TListBox {
 public:
  explicit CheckListBox(TContainer* parent);
  WindowKind Window() const override { return WindowKind::CheckListBox; }
  bool Checked(int index) const;
  void SetChecked(int index, bool checked);
  std::function<void(int)> OnClickCheck;

 protected:
  void ItemsChanged() override;

 private:
  std::vector<bool> checked_;
};

class TComboBox : public TListBox {
 public:
  using TListBox::TListBox;
  WindowKind Window() const override { return WindowKind::DropDownList; }
};

class TProgressBar : public TControl {
 public:
  using TControl::TControl;
  WindowKind Window() const override { return WindowKind::ProgressBar; }
  ZUB_UI_PROPERTY(int, Min, 0)
  ZUB_UI_PROPERTY(int, Max, 100)
  int Position() const { return position_; }
  void SetPosition(int value);

 private:
  int position_ = 0;
};

class TGroupBox : public TContainer {
 public:
  using TContainer::TContainer;
};

// One page of a TNotebook.
class TPage : public TContainer {
 public:
  using TContainer::TContainer;
};

// Page book: one page visible at a time. Pages are created with the notebook
// as parent and count in creation order.
class TNotebook : public TContainer {
 public:
  using TContainer::TContainer;
  std::vector<TPage*> Pages() const;
  int PageIndex() const { return pageIndex_; }
  // An index outside the pages is ignored; the current one changes nothing;
  // any other shows that page and raises OnPageChanged before returning.
  void SetPageIndex(int index);
  std::function<void()> OnPageChanged;

 private:
  int pageIndex_ = 0;
};

}  // namespace zub::ui
