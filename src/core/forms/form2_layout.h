#pragma once
// The setup dialog's layout: every control's kind, parent, place, text,
// font, visibility, place in the tab order and hint, in one table that each
// front end builds its native controls from.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voxa {

enum class ControlKind { Panel, CheckBox, Button, Label, Edit, UpDown, ComboBox, RadioButton, Picture };

struct FontSpec {
  const char16_t* family;
  int pixels;
  bool bold;
  bool underline;
};

struct Place {
  int x, y, w, h;
  int Right() const { return x + w; }
  int Bottom() const { return y + h; }
};

struct ControlRow {
  const char16_t* name;
  ControlKind kind;
  const char16_t* parent;
  Place place;           // in the parent's client area
  const char16_t* text;  // nullptr: the front end or the program fills it in
  FontSpec font;
  bool shown;
  int tabIndex;          // -1: not reached by Tab
  const char16_t* hint;  // nullptr: no hint
};

struct FormLayout {
  const char16_t* name;
  const char16_t* caption;
  int clientWidth, clientHeight;
  FontSpec font;
  std::vector<ControlRow> controls;
  // The row of `name`, or nullptr.
  const ControlRow* Find(std::u16string_view name) const;
  // The names of the controls Tab reaches, in order.
  std::vector<std::u16string> TabOrder() const;
};

const FormLayout& Form2Layout();

// The width in pixels of `text` in `font` as the front ends draw it, from
// the advance widths of the printable ASCII characters; any other character
// counts as the font's widest. Nothing for a font the table does not know.
std::optional<int> TextWidth(std::u16string_view text, const FontSpec& font);

}  // namespace voxa
