#pragma once
// The forms' controls as small models: the properties the handlers read and
// write, and the events the handlers answer. A front end builds a native
// control for each (from the layout table), and binds it both ways:
//
//  - user input -> model -> handler: the front end writes what the user did
//    into the model with the same setters the program uses (SetText,
//    SetChecked, SetItemIndex, ...) and raises the event with Click(),
//    DblClick(), MouseUp(), KeyPress() or KeyUp(); a setter that changes a
//    value raises the control's own change event (a check box's OnClick, an
//    edit's OnChange), whoever made the change.
//  - a handler's change -> widget: every setter that changes a value calls
//    the control's observer, which the front end sets once to copy the model
//    into its widget. The observer must not call back into the model; it
//    compares and leaves a widget that already shows the value alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/user_interface.h"

namespace voxa {

// Colours as the platform holds them, 0x00BBGGRR; kClWindow is no RGB value
// but the desktop's own colour for an edit box's background.
inline constexpr uint32_t kClWindow = 0x80000005u;
inline constexpr uint32_t kClRed = 0x000000FFu;

// Keys of KeyUp, as virtual-key numbers; the front end maps its own to these.
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkF1 = 0x70;
// The character KeyPress receives for the backspace key.
inline constexpr char16_t kBackspace = 8;

class TControl {
 public:
  explicit TControl(std::u16string name, std::u16string text = {})
      : name_(std::move(name)), text_(std::move(text)) {}
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl() = default;

  const std::u16string& Name() const { return name_; }

  // Caption of a label, button or check box; content of an edit box.
  const std::u16string& Text() const { return text_; }
  void SetText(const std::u16string& text);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Background colour: an edit box's (kClWindow or kClRed), a swatch's.
  uint32_t Color() const { return color_; }
  void SetColor(uint32_t color);

  // The front end's hook, called after every change of a property.
  void Observe(std::function<void()> observer) { observer_ = std::move(observer); }

  // Events, set by the form that owns the control.
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void()> OnMouseUp;
  std::function<void()> OnChange;               // an edit's text changed
  std::function<bool(char16_t)> OnKeyPress;    // false: the character is not typed
  std::function<void(int)> OnKeyUp;            // a virtual-key number

  // Raised by the front end from the user's input (and by the program).
  void Click() { if (OnClick) OnClick(); }
  void DblClick() { if (OnDblClick) OnDblClick(); }
  void MouseUp() { if (OnMouseUp) OnMouseUp(); }
  // A character about to be typed into the box; true: let it in.
  bool KeyPress(char16_t key) { return OnKeyPress ? OnKeyPress(key) : true; }
  void KeyUp(int key) { if (OnKeyUp) OnKeyUp(key); }

 protected:
  void Changed() { if (observer_) observer_(); }

 private:
  std::u16string name_;
  std::u16string text_;
  bool enabled_ = true;
  bool visible_ = true;
  uint32_t color_ = kClWindow;
  std::function<void()> observer_;
};

using TLabel = TControl;
using TButton = TControl;
using TPanel = TControl;  // as a colour swatch: Color() and OnClick
using TImage = TControl;  // the about box's picture: the front end's own

class TEdit : public TControl {
 public:
  using TControl::TControl;
  // Where the caret is, or the selection starts, in UTF-16 units; the front
  // end keeps it current before raising KeyPress.
  int SelStart() const { return selStart_; }
  void SetSelStart(int selStart) { selStart_ = selStart; }

 private:
  int selStart_ = 0;
};

// Setting the mark raises OnClick when it changes, as the program's own
// fill of the dialog relies on.
class TCheckBox : public TControl {
 public:
  using TControl::TControl;
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);

 private:
  bool checked_ = false;
};

// Becoming checked unchecks the others of its group and raises OnClick.
class TRadioButton : public TControl {
 public:
  using TControl::TControl;
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  void JoinGroup(std::vector<TRadioButton*> group) { group_ = std::move(group); }

 private:
  bool checked_ = false;
  std::vector<TRadioButton*> group_;
};

class TComboBox : public TControl {
 public:
  using TControl::TControl;
  const std::vector<std::u16string>& Items() const { return items_; }
  void SetItems(std::vector<std::u16string> items);  // the selection is cleared
  int ItemIndex() const { return itemIndex_; }        // -1: nothing selected
  void SetItemIndex(int index);                       // outside the list: -1

 private:
  std::vector<std::u16string> items_;
  int itemIndex_ = -1;
};

// An up-down bound to a buddy edit box: range, position and step. A click on
// an arrow moves the position by the step within the range, writes it into
// the buddy, then raises OnClick.
class TUpDown : public TControl {
 public:
  TUpDown(std::u16string name, TEdit& buddy, int min, int max, int position);
  TEdit& Buddy() const { return buddy_; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  // A whole number typed into the buddy within the range becomes the
  // position when the position is read.
  int Position();
  void SetPosition(int position);  // within the range, shown in the buddy
  int Increment() const { return increment_; }
  void SetIncrement(int increment) { increment_ = increment; }
  // The user's click on the up (true) or down (false) arrow.
  void ClickArrow(bool up);

 private:
  TEdit& buddy_;
  int min_, max_, position_;
  int increment_ = 1;
};

// A timer on the user interface's timers: while enabled, OnTimer runs every
// Interval() milliseconds.
class TTimer {
 public:
  TTimer(UserInterface& ui, int intervalMs);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  std::function<void()> OnTimer;

 private:
  std::unique_ptr<Timer> timer_;
  int interval_;
};

}  // namespace voxa
