/*
 * Holds the state of the form controls. Setters such as those for text and colour return early on
 * a value already held, so a handler setting it again ends there; otherwise they store it and call
 * Changed before raising any event. The up-down shares its number with an edit box, written on
 * setting and read back on asking.
 */
#include "core/forms/controls.h"

#include <algorithm>
#include <optional>

#include "core/base/text.h"

namespace voxa {

namespace {

// A whole decimal number with an optional sign, nothing else: what a user
// types into an up-down's box. Hexadecimal does not count here.
std::optional<int64_t> WholeNumber(std::u16string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = value * 10 + (text[i] - u'0');
    // Checked after each digit, so text of any length stops long before the 64-bit value could
    // overflow.
    if (value > (int64_t(1) << 32)) return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

void TControl::SetText(const std::u16string& text) {
  if (text == text_) return;
  text_ = text;
  Changed();
  if (OnChange) OnChange();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed();
}

void TControl::SetColor(uint32_t color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed();
  Click();
}

void TRadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  // The rest of the group is cleared before Click runs; unchecking directly leaves the others
  // alone, so none may stay checked.
  if (checked)
    for (TRadioButton* other : group_)
      if (other != this && other->checked_) {
        other->checked_ = false;
        other->Changed();
      }
  Changed();
  // A radio button reports only becoming checked.
  if (checked) Click();
}

void TComboBox::SetItems(std::vector<std::u16string> items) {
  items_ = std::move(items);
  itemIndex_ = -1;
  Changed();
}

void TComboBox::SetItemIndex(int index) {
  if (index < 0 || size_t(index) >= items_.size()) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Changed();
}

TUpDown::TUpDown(std::u16string name, TEdit& buddy, int min, int max, int position)
    : TControl(std::move(name)), buddy_(buddy), min_(min), max_(max), position_(position) {
  SetPosition(position);
}

int TUpDown::Position() {
  const std::optional<int64_t> typed = WholeNumber(Trimmed(buddy_.Text()));
  // Text that is no number or out of range leaves the last good position: with 0 to 100, typing
  // 250 after 40 still returns 40.
  if (typed && *typed >= min_ && *typed <= max_) position_ = *typed;
  return position_;
}

void TUpDown::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  buddy_.SetText(DecimalText(position_));
}

void TUpDown::ClickArrow(bool up) {
  // Reading first takes in a valid number typed since, so the step starts from it.
  const int from = Position();
  SetPosition(up ? from + increment_ : from - increment_);
  Click();
}

TTimer::TTimer(UserInterface& ui, int intervalMs)
    : timer_(ui.CreateTimer([this] {
        if (OnTimer) OnTimer();
      })),
      interval_(intervalMs) {}

bool TTimer::Enabled() const { return timer_->Running(); }

void TTimer::SetEnabled(bool enabled) {
  // Start is not called on a running timer, so enabling twice leaves the current wait undisturbed.
  if (enabled == timer_->Running()) return;
  if (enabled)
    timer_->Start(interval_);
  else
    timer_->Stop();
}

}  // namespace voxa
