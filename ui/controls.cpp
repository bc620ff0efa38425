/*
 * Implements the control model. Each TControl adds itself to its parent's controls_ when built and
 * removes itself when destroyed. Property writes go through Changed, which lets the control resize
 * itself in AdjustSize and then asks its peer to Sync. Labels, pictures, gauges, buttons, check
 * and radio buttons, string lists, list boxes and notebooks build on this: their setters clamp or
 * reject values, return early when nothing changes, and raise their events only after the new
 * state is stored.
 */
#include "ui/controls.h"

#include <algorithm>

#include "base/file_system.h"
#include "ui/application.h"
#include "ui/form.h"

namespace zub::ui {

// ---- TControl ----

TControl::TControl(TContainer* parent) : parent_(parent) {
  if (parent_) parent_->controls_.push_back(this);
  // A control built under a parent that already has a peer is handed to the backend at once.
  if (parent_ && parent_->Peer && App().HasBackend()) App().GetBackend().AttachControl(*this);
}

TControl::~TControl() {
  // The peer goes first, while the control is still listed in its parent.
  Peer.reset();
  if (parent_) {
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

TForm* TControl::OwnerForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  // Walks up to the topmost ancestor; the result is null when that root is not a TForm, for
  // example a control built without a parent.
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::Changed() {
  // AdjustSize calls SetWidth and SetHeight, which call Changed again. The flag stops that
  // recursion, while the nested calls still sync the peer.
  if (!adjusting_) {
    adjusting_ = true;
    AdjustSize();
    adjusting_ = false;
  }
  if (Peer) Peer->Sync();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // An unchanged rectangle triggers neither AdjustSize nor Sync.
  if (Left_ == left && Top_ == top && Width_ == width && Height_ == height) return;
  Left_ = left;
  Top_ = top;
  Width_ = width;
  Height_ = height;
  // One Changed for all four values instead of four separate ones.
  Changed();
}

void TControl::SetFontSize(int points) {
  // Copies the whole font and changes one field, so the Font setter's equality check and Changed
  // apply as for any font write.
  TFont f = Font();
  f.Size = points;
  SetFont(f);
}

void TControl::SetFontColor(TColor color) {
  TFont f = Font();
  f.Color = color;
  SetFont(f);
}

void TControl::Repaint() {
  if (Peer) Peer->Repaint();
}

void TControl::Click() {
  if (OnClick) OnClick();
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick();
}

// ---- TContainer ----

TContainer::~TContainer() {
  // Children outlived by their container (declared before it) lose their parent link.
  for (TControl* c : controls_) c->parent_ = nullptr;
}

// ---- labels ----

TLabel::TLabel(TContainer* parent) : TControl(parent) {
  SetColor(clBtnFace);
}

void TLabel::AdjustSize() {
  // Without a backend there is nothing to measure text with, so the size stays as set.
  if (!AutoSize() || !App().HasBackend()) return;
  TextExtent e = App().GetBackend().MeasureText(Font(), Caption(), WordWrap() ? Width() : 0);
  // A wrapped label keeps its width and grows only in height. Other labels take the text width
  // plus the subclass's extra, which is ShadowSize for ShadowLabel.
  int w = WordWrap() ? Width() : e.Width + ExtraWidth();
  int h = e.Height + ExtraHeight();
  SetWidth(w);
  SetHeight(h);
}

ShadowLabel::ShadowLabel(TContainer* parent) : TLabel(parent) {}

// ---- pictures ----

TImage::TImage(TContainer* parent) : TControl(parent) {
  SetWidth(105);
  SetHeight(105);
}

void TImage::LoadFromFile(const std::string& path) { SetPicture(TPicture::LoadFromFile(path)); }

void TImage::SetPicture(TPicture picture) {
  picture_ = std::move(picture);
  Changed();
}

void TImage::AdjustSize() {
  // An empty picture leaves the size unchanged.
  if (AutoSize() && !picture_.Empty()) {
    SetWidth(picture_.Width());
    SetHeight(picture_.Height());
  }
}

AnimatedImage::AnimatedImage(TContainer* parent)
    : TControl(parent), timer_(std::make_unique<TTimer>(100)) {
  timer_->OnTimer = [this] {
    int n = image_.FrameCount();
    // A still or empty picture has nothing to advance.
    if (n <= 1) return;
    int next = frame_ + 1;
    if (next >= n) {
      // Example: with 3 frames, frame 2 gives next 3. Without Loop the timer stops on the last
      // frame; with Loop the animation wraps to 0.
      if (!Loop()) {
        timer_->SetEnabled(false);
        return;
      }
      next = 0;
    }
    // SetFrameIndex calls Schedule, so the next interval is the new frame's delay.
    SetFrameIndex(next);
  };
}

AnimatedImage::~AnimatedImage() { timer_.reset(); }

void AnimatedImage::LoadFromFile(const std::string& path) { SetImage(TPicture::LoadFromFile(path)); }

void AnimatedImage::SetImage(TPicture picture) {
  image_ = std::move(picture);
  // Resets to frame 0 so frame_ is valid for the new picture before Schedule reads its delay.
  frame_ = 0;
  Changed();
  Schedule();
}

void AnimatedImage::SetAnimate(bool on) {
  animate_ = on;
  Schedule();
}

void AnimatedImage::SetFrameIndex(int index) {
  // std::max(1, ...) still accepts index 0 for stills and empty pictures.
  if (index < 0 || index >= std::max(1, image_.FrameCount())) return;
  frame_ = index;
  Changed();
  Schedule();
}

void AnimatedImage::Schedule() {
  // Turning animation off, or a still picture, stops the timer.
  if (!animate_ || image_.FrameCount() <= 1) {
    timer_->SetEnabled(false);
    return;
  }
  // Frames without a delay of their own show for a tenth of a second.
  int delay = image_.Data()->Frames[frame_].DelayMs;
  // Example: a delay of 0 gives 100 ms.
  timer_->SetInterval(delay > 0 ? delay : 100);
  timer_->SetEnabled(true);
}

void AnimatedImage::AdjustSize() {
  if (AutoSize() && !image_.Empty()) {
    SetWidth(image_.Width());
    SetHeight(image_.Height());
  }
}

TPanel::TPanel(TContainer* parent) : TContainer(parent) {}

// ---- gauge ----

PercentGauge::PercentGauge(TContainer* parent) : TControl(parent) {}

void PercentGauge::SetMaxValue(int value) {
  max_ = value;
  // Progress is clamped again to the new range. Example: MinValue 0, progress 80, SetMaxValue(50)
  // gives 50. A maximum below MinValue makes MinValue the upper bound, which keeps clamp's low ≤
  // high.
  progress_ = std::clamp(progress_, MinValue(), std::max(MinValue(), max_));
  Changed();
}

void PercentGauge::SetProgress(int value) {
  value = std::clamp(value, MinValue(), std::max(MinValue(), max_));
  if (value == progress_) return;
  progress_ = value;
  Changed();
}

int PercentGauge::PercentDone() const {
  int span = max_ - MinValue();
  // An empty or inverted range reports 0 instead of dividing by zero.
  if (span <= 0) return 0;
  // The product is computed in 64 bits so large ranges don't overflow. Example: min 0, max 200,
  // progress 50 gives 25.
  return static_cast<int>(static_cast<long long>(progress_ - MinValue()) * 100 / span);
}

GradientFill::GradientFill(TContainer* parent) : TControl(parent) {}

// ---- windowed controls ----

void TButton::Click() {
  // OnClick runs first; then a non-zero ModalResult is passed to the owning form.
  TControl::Click();
  if (ModalResult() != mrNone)
    if (TForm* f = OwnerForm()) f->SetModalResult(ModalResult());
}

void TCheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Changed();
  // OnClick fires on every real change, whether from Click or from code, and not when the value is
  // unchanged.
  if (OnClick) OnClick();
}

void TCheckBox::Click() { SetChecked(!checked_); }

void TRadioButton::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  if (checked && Parent()) {
    for (TControl* c : Parent()->Controls())
      if (auto* r = dynamic_cast<TRadioButton*>(c); r && r != this && r->checked_) {
        r->checked_ = false;
        r->Changed();
      }
  }
  Changed();
  // Only checking raises OnClick; unchecking from code is silent.
  if (checked && OnClick) OnClick();
}

// Clicking an already checked button changes nothing and raises no event.
void TRadioButton::Click() { SetChecked(true); }

// ---- strings ----

void TStrings::Add(const std::string& line) {
  lines_.push_back(line);
  if (changed_) changed_();
}

void TStrings::Clear() {
  lines_.clear();
  if (changed_) changed_();
}

void TStrings::Assign(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  if (changed_) changed_();
}

std::string TStrings::Text() const {
  std::string text;
  // Every line ends in CR LF, the last one included: ["a","b"] gives "a\r\nb\r\n".
  for (const std::string& l : lines_) text += l + "\r\n";
  return text;
}

void TStrings::SetText(const std::string& text) {
  std::vector<std::string> lines;
  size_t i = 0;
  // The loop stops when i reaches the end, so a final break adds no empty line: "a\r\nb\r\n" gives
  // ["a","b"], and "a\n\nb" gives ["a","","b"]. Text and SetText therefore round-trip.
  while (i < text.size()) {
    size_t j = text.find_first_of("\r\n", i);
    if (j == std::string::npos) {
      lines.push_back(text.substr(i));
      break;
    }
    lines.push_back(text.substr(i, j - i));
    if (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
    i = j + 1;
  }
  Assign(std::move(lines));
}

void TStrings::LoadFromFile(const std::string& path) {
  auto stream = FileSys().OpenRead(path, ShareMode::DenyWrite);
  // Reads the whole file as raw bytes; an empty file gives no lines.
  std::string text(static_cast<size_t>(stream->Size()), '\0');
  if (!text.empty()) stream->ReadBuffer(&text[0], static_cast<int32_t>(text.size()));
  SetText(text);
}

TMemo::TMemo(TContainer* parent)
    : TControl(parent), Lines([this] { Changed(); }) {
  SetColor(clWindow);
}

void TMemo::UserEdited(const std::string& text) {
  // With the peer moved out, Changed during SetText has no peer to sync, so the text is not
  // written back into the window the user is typing in. The peer is restored afterwards.
  auto peer = std::move(Peer);
  Lines.SetText(text);
  Peer = std::move(peer);
}

void TEdit::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Changed();
  if (OnChange) OnChange();
}

TListBox::TListBox(TContainer* parent)
    : TControl(parent), Items([this] {
        // A selection past the new end is cleared. Example: 5 items, index 4, Clear gives -1.
        if (itemIndex_ >= Items.Count()) itemIndex_ = -1;
        // ItemsChanged runs before Changed, so CheckListBox's ticks match the item count when the
        // peer syncs.
        ItemsChanged();
        Changed();
      }) {
  SetColor(clWindow);
}

void TListBox::SetItemIndex(int index) {
  // -1 means no selection. Indexes out of range and the current index are ignored and raise no
  // OnChange.
  if (index < -1 || index >= Items.Count() || index == itemIndex_) return;
  itemIndex_ = index;
  Changed();
  if (OnChange) OnChange();
}

CheckListBox::CheckListBox(TContainer* parent) : TListBox(parent) {}

void CheckListBox::ItemsChanged() {
  // New items come unticked; ticks of removed items go with them.
  checked_.resize(static_cast<size_t>(Items.Count()), false);
}

bool CheckListBox::Checked(int index) const {
  return index >= 0 && index < static_cast<int>(checked_.size()) && index < Items.Count() && checked_[index];
}

void CheckListBox::SetChecked(int index, bool checked) {
  if (index < 0 || index >= Items.Count()) return;
  // ItemsChanged keeps checked_ as long as Items, so the index is valid here.
  checked_[index] = checked;
  Changed();
}

void TProgressBar::SetPosition(int value) {
  // Same clamp as the gauge: a Max below Min pins the position to Min.
  value = std::clamp(value, Min(), std::max(Min(), Max()));
  if (value == position_) return;
  position_ = value;
  Changed();
}

std::vector<TPage*> TNotebook::Pages() const {
  std::vector<TPage*> pages;
  for (TControl* c : Controls())
    if (auto* p = dynamic_cast<TPage*>(c)) pages.push_back(p);
  return pages;
}

void TNotebook::SetPageIndex(int index) {
  auto pages = Pages();
  if (index < 0 || index >= static_cast<int>(pages.size()) || index == pageIndex_) return;
  pageIndex_ = index;
  // Only the chosen page is shown; every other page is hidden.
  for (size_t i = 0; i < pages.size(); ++i) pages[i]->SetVisible(static_cast<int>(i) == index);
  Changed();
  if (OnPageChanged) OnPageChanged();
}

}  // namespace zub::ui
