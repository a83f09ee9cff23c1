#pragma once
// The setup dialog as native controls, built from the core's layout table:
// every row becomes an edit, up-down, combo box, check box, radio button,
// panel, label, button or picture at its place in its parent, with its
// text, its font by name, its visibility, its place in the tab order and its
// hint as a tooltip. What the user does goes out as events by control name;
// the program's changes come in through the setters. The controls hold no
// state of their own that the program does not set: a click on a check box
// or radio button only reports the click.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/forms/form2_layout.h"

struct HWND__;
typedef HWND__* HWND;
struct HFONT__;
typedef HFONT__* HFONT;

namespace win {

class SetupDialog {
 public:
  struct Events {
    std::function<void(const std::u16string& name)> click;  // buttons, check and radio boxes, panels
    std::function<void(const std::u16string& name)> doubleClick;
    std::function<void(const std::u16string& name)> mouseUp;
    std::function<void(const std::u16string& name, const std::u16string& text)> textChanged;
    // A character about to be typed, with the caret before it; false drops it.
    std::function<bool(const std::u16string& name, char16_t key, int caret)> keyPress;
    std::function<void(const std::u16string& name, int virtualKey)> keyUp;
    std::function<void(const std::u16string& name, int index)> selected;
    std::function<void(const std::u16string& name, bool up)> arrow;
    std::function<void()> closeBox;
  };

  // Hidden until ShowModal; owned by `owner`.
  SetupDialog(const voxa::FormLayout& layout, HWND owner);
  SetupDialog(const SetupDialog&) = delete;
  SetupDialog& operator=(const SetupDialog&) = delete;
  ~SetupDialog();

  HWND Handle() const { return dialog_; }
  // The control of the row `name`, or null.
  HWND Control(std::u16string_view name) const;
  // The tooltip window that shows the hints.
  HWND Tooltips() const { return tooltips_; }

  void SetText(std::u16string_view name, const std::u16string& text);
  std::u16string Text(std::u16string_view name) const;
  void SetChecked(std::u16string_view name, bool checked);
  void SetVisible(std::u16string_view name, bool visible);
  void SetEnabled(std::u16string_view name, bool enabled);
  // Background as 0x00BBGGRR; for edits and panels (the colour swatches).
  // `systemColour` (the edit's own window colour) when it is none.
  void SetColor(std::u16string_view name, uint32_t colour, bool systemColour = false);
  void SetItems(std::u16string_view name, const std::vector<std::u16string>& items);
  void SetItemIndex(std::u16string_view name, int index);
  int CaretPosition(std::u16string_view name) const;

  // Shown centred on the screen with its owner disabled; runs the messages
  // of the thread (the capture's blocks included) until EndModal.
  void ShowModal();
  void EndModal() { ended_ = true; }
  bool Showing() const { return showing_; }

  Events events;

 private:
  struct Item {
    const voxa::ControlRow* row;
    HWND hwnd;
    uint32_t colour = 0;
    bool ownColour = false;
    void* brush = nullptr;  // HBRUSH of `colour`
  };
  static intptr_t __stdcall DialogProc(HWND, unsigned, uintptr_t, intptr_t);
  static intptr_t __stdcall PanelProc(HWND, unsigned, uintptr_t, intptr_t);
  static intptr_t __stdcall ControlProc(HWND, unsigned, uintptr_t, intptr_t, uintptr_t, uintptr_t);
  bool Message(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t& result);
  Item* Find(std::u16string_view name);
  const Item* Find(std::u16string_view name) const;
  Item* Find(HWND hwnd);
  HFONT Font(const voxa::FontSpec& spec);
  void Fit(Item& label, const std::wstring& text);

  HWND owner_;
  HWND dialog_ = nullptr;
  HWND tooltips_ = nullptr;
  std::vector<Item> controls_;
  std::vector<std::pair<voxa::FontSpec, HFONT>> fonts_;
  bool ended_ = false;
  bool showing_ = false;
  int updating_ = 0;  // the program is writing into a control: no events
};

}  // namespace win
