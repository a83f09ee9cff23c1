/*
 * Keeps the setup dialog's layout as one constant table and measures text in the fonts it knows.
 * Form2Layout builds the table on its first call and returns the same object from then on, so rows
 * can be held by pointer. FormLayout's two lookups walk the rows in table order and keep no index.
 * TextWidth does not touch the layout: it takes a row's FontSpec and searches a separate list of
 * character widths.
 */
#include "core/forms/form2_layout.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace voxa {

// Compares the characters, not the pointers, and minds case: "editHpos" has a row, "EditHpos" has
// none. With a duplicate name the first row wins. The result points into `controls`, so it stays
// valid only while that vector is neither changed nor destroyed.
const ControlRow* FormLayout::Find(std::u16string_view name) const {
  for (const ControlRow& row : controls)
    if (name == row.name) return &row;
  return nullptr;
}

// Gathers the rows with an index of 0 or more, sorts them and copies out their names, so the
// result outlives the layout. `shown` is not looked at: LockSet, hidden with index 0, comes first,
// followed by Edit1, Edit2 and Button1 with 1, 2 and 3.
std::vector<std::u16string> FormLayout::TabOrder() const {
  std::vector<const ControlRow*> reached;
  for (const ControlRow& row : controls)
    if (row.tabIndex >= 0) reached.push_back(&row);
  // The sort is not stable, so two rows with one index would come out in no defined order. The
  // table avoids this by giving each index from 0 to 19 once.
  std::sort(reached.begin(), reached.end(),
            [](const ControlRow* a, const ControlRow* b) { return a->tabIndex < b->tabIndex; });
  std::vector<std::u16string> names;
  for (const ControlRow* row : reached) names.emplace_back(row->name);
  return names;
}

// Names here must match those of the TForm2 controls, which are looked up by row name. A place
// counts from its parent's corner: Edit1 at 132, 34 in Panel2 at 8, 211 lands at 140, 245 on the
// form, so moving a panel moves its contents. Panel rows stand before the rows inside them, so
// reading downwards meets each parent first. Panel3 ends at 392 + 113 = 505, beyond the client
// height of 430; it and its children are hidden.
const FormLayout& Form2Layout() {
  // Built once, even when several threads make the first call together, and constant afterwards,
  // so readers need no lock.
  static const FormLayout layout{
      u"Form2",
      u"Corvane Meter Setup",
      760,
      430,
      {u"MS Sans Serif", 11, false, false},
      {
    {u"Panel1", ControlKind::Panel, u"Form2", {8, 8, 369, 197}, nullptr, {u"MS Sans Serif", 11, false, false}, true, -1, nullptr},
    {u"LockSet", ControlKind::CheckBox, u"Form2", {264, 185, 89, 17}, u"LockSettings", {u"Arial", 11, false, false}, false, 0, nullptr},
    {u"Panel2", ControlKind::Panel, u"Form2", {8, 211, 369, 110}, nullptr, {u"MS Sans Serif", 11, false, false}, true, -1, nullptr},
    {u"Button1", ControlKind::Button, u"Form2", {461, 335, 72, 33}, u"OK", {u"Arial", 13, false, false}, true, 3, u"Save Settings"},
    {u"Button2", ControlKind::Button, u"Form2", {619, 335, 89, 33}, u"Exit Program", {u"Arial", 13, false, false}, true, 4, u"Close Program."},
    {u"Panel3", ControlKind::Panel, u"Form2", {20, 392, 365, 113}, nullptr, {u"MS Sans Serif", 11, false, false}, false, -1, nullptr},
    {u"Panel4", ControlKind::Panel, u"Form2", {384, 8, 368, 216}, nullptr, {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"Panel5", ControlKind::Panel, u"Form2", {383, 230, 369, 91}, nullptr, {u"MS Sans Serif", 11, false, false}, true, -1, nullptr},
    {u"CheckBox1", ControlKind::CheckBox, u"Form2", {43, 351, 125, 17}, u"No Borders", {u"Arial", 13, false, false}, true, 17, u"Remove Windows Borders"},
    {u"CheckBox2", ControlKind::CheckBox, u"Form2", {43, 327, 125, 16}, u"Always on top", {u"Arial", 13, false, false}, true, 18, nullptr},
    {u"Button3", ControlKind::Button, u"Form2", {280, 334, 75, 33}, u"Help", {u"Arial", 16, false, false}, true, 19, nullptr},
    {u"Label19", ControlKind::Label, u"Form2", {44, 372, 129, 14}, u"( Needs program restart )  ", {u"Arial", 11, false, false}, true, -1, nullptr},
    {u"Image1", ControlKind::Picture, u"Panel1", {11, 10, 138, 91}, nullptr, {u"MS Sans Serif", 11, false, false}, true, -1, nullptr},
    {u"Label1", ControlKind::Label, u"Panel1", {144, 36, 46, 16}, u"version", {u"Arial", 13, true, false}, true, -1, nullptr},
    {u"Label3", ControlKind::Label, u"Panel1", {92, 129, 213, 14}, nullptr, {u"Arial", 11, false, true}, true, -1, nullptr},
    {u"Edit1", ControlKind::Edit, u"Panel2", {132, 34, 36, 24}, u" 0", {u"MS Sans Serif", 13, false, false}, true, 1, nullptr},
    {u"Edit2", ControlKind::Edit, u"Panel2", {100, 118, 36, 24}, u" 2", {u"MS Sans Serif", 13, false, false}, false, 2, nullptr},
    {u"Label9", ControlKind::Label, u"Panel2", {12, 11, 65, 16}, u"Calibration:", {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"Label5", ControlKind::Label, u"Panel2", {12, 38, 111, 16}, u"Meter Full Scale = ", {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"Label7", ControlKind::Label, u"Panel2", {186, 38, 159, 16}, u"dB, below system full scale", {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"Label6", ControlKind::Label, u"Panel2", {12, 64, 116, 14}, u"( eg. - 4 recommended )", {u"Arial", 11, false, false}, true, -1, nullptr},
    {u"Label13", ControlKind::Label, u"Panel2", {212, 62, 75, 16}, u"Headroom = ", {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"Label14", ControlKind::Label, u"Panel2", {275, 62, 9, 16}, u"0", {u"MS Sans Serif", 13, true, false}, true, -1, nullptr},
    {u"Label10", ControlKind::Label, u"Panel2", {26, 126, 68, 16}, u"Decay Rate", {u"Arial", 13, false, false}, false, -1, nullptr},
    {u"Label11", ControlKind::Label, u"Panel2", {150, 128, 173, 14}, u"Arbitary value, 1 (slow) - 10 (fast)  ", {u"Arial", 11, false, false}, false, -1, nullptr},
    {u"blended", ControlKind::CheckBox, u"Panel3", {220, 12, 125, 17}, u"Blend", {u"Arial", 13, false, false}, false, 5, nullptr},
    {u"Abar", ControlKind::Panel, u"Panel3", {132, 16, 12, 31}, nullptr, {u"MS Sans Serif", 11, false, false}, false, -1, nullptr},
    {u"Bbar", ControlKind::Panel, u"Panel3", {132, 46, 12, 41}, nullptr, {u"MS Sans Serif", 11, false, false}, false, -1, nullptr},
    {u"CheckBox3", ControlKind::CheckBox, u"Panel3", {220, 42, 125, 17}, u"Bars as blocks", {u"Arial", 13, false, false}, false, 6, nullptr},
    {u"Label4", ControlKind::Label, u"Panel3", {20, 20, 98, 16}, u"Bar Colour, Peak", {u"Arial", 13, false, false}, false, -1, nullptr},
    {u"Label8", ControlKind::Label, u"Panel3", {20, 64, 98, 16}, u"Bar Colour, Base", {u"Arial", 13, false, false}, false, -1, nullptr},
    {u"Label12", ControlKind::Label, u"Panel3", {20, 96, 104, 14}, u"Click bar to set colour", {u"Arial", 11, false, false}, false, -1, nullptr},
    {u"Edit3", ControlKind::Edit, u"Panel4", {292, 16, 41, 24}, u"100", {u"Arial", 13, false, false}, true, 7, nullptr},
    {u"Button4", ControlKind::Button, u"Panel4", {12, 16, 113, 25}, u"Choose Skin...", {u"Arial", 13, false, false}, true, 8, nullptr},
    {u"Edit5", ControlKind::Edit, u"Panel4", {12, 58, 337, 23}, u"Edit5", {u"Arial Narrow", 11, false, false}, true, 9, nullptr},
    {u"editHpos", ControlKind::Edit, u"Panel4", {32, 172, 57, 24}, u"0", {u"Arial", 13, false, false}, true, 10, nullptr},
    {u"EditVpos", ControlKind::Edit, u"Panel4", {144, 172, 59, 24}, u"0", {u"Arial", 13, false, false}, true, 11, nullptr},
    {u"EditSize", ControlKind::Edit, u"Panel4", {264, 172, 49, 24}, u"100", {u"Arial", 13, false, false}, true, 12, nullptr},
    {u"UpDownHpos", ControlKind::UpDown, u"Panel4", {89, 172, 16, 24}, nullptr, {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"UpDownMeterSize", ControlKind::UpDown, u"Panel4", {313, 172, 16, 24}, nullptr, {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"UpDownVpos", ControlKind::UpDown, u"Panel4", {201, 172, 16, 24}, nullptr, {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"Label18", ControlKind::Label, u"Panel4", {180, 19, 92, 16}, u"Window Size %", {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"Label2", ControlKind::Label, u"Panel4", {12, 94, 27, 15}, u"Label2", {u"Arial Narrow", 11, false, true}, true, -1, u"Double-Click to open this folder"},
    {u"Label21", ControlKind::Label, u"Panel4", {30, 122, 120, 16}, u"Voice Meter Position", {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"Label15", ControlKind::Label, u"Panel4", {32, 147, 58, 16}, u"Horizontal", {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"Label17", ControlKind::Label, u"Panel4", {148, 147, 43, 16}, u"Vertical", {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"Label20", ControlKind::Label, u"Panel4", {266, 147, 42, 16}, u"Size %", {u"Arial", 13, false, false}, true, -1, nullptr},
    {u"ComboBox1", ControlKind::ComboBox, u"Panel5", {112, 20, 185, 21}, u"ComboBox1", {u"Microsoft Sans Serif", 11, false, false}, true, 13, nullptr},
    {u"Edit4", ControlKind::Edit, u"Panel5", {281, 55, 72, 24}, u"VU Meter", {u"Arial", 13, false, false}, false, 14, nullptr},
    {u"RadioButton1", ControlKind::RadioButton, u"Panel5", {107, 56, 57, 17}, u"Mono", {u"Arial", 13, false, false}, true, 15, nullptr},
    {u"RadioButton2", ControlKind::RadioButton, u"Panel5", {186, 56, 63, 17}, u"Stereo", {u"Arial", 13, false, false}, true, 16, nullptr},
    {u"Label16", ControlKind::Label, u"Panel5", {20, 21, 70, 16}, u"Input Device", {u"Arial", 13, false, false}, true, -1, nullptr},
      }};
  return layout;
}

namespace {
// One font's widths in pixels, for the characters 0x20 to 0x7E: 0x7E - 0x20 + 1 = 95 entries, the
// space first. Underline has no field because it does not change a width.
struct FontWidths {
  const char16_t* family;
  int pixels;
  bool bold;
  std::array<unsigned char, 95> widths;
};
// The included text supplies the initializers between these braces. A font used in the layout can
// be measured only when it has an entry there with the same family, size and weight.
const FontWidths kFontWidths[] = {
#include "core/forms/font_widths.inc"
};
}  // namespace

// Adds up single advances, without kerning or line breaks. Empty text gives 0 in a known font but
// nothing in an unknown one, so callers can tell the two apart.
std::optional<int> TextWidth(std::u16string_view text, const FontSpec& font) {
  for (const FontWidths& f : kFontWidths) {
    // Family, size and weight must all match exactly; no near size is scaled or substituted.
    if (std::u16string_view(f.family) != font.family || f.pixels != font.pixels || f.bold != font.bold) continue;
    const int widest = *std::max_element(std::begin(f.widths), std::end(f.widths));
    int width = 0;
    // "A" is 0x41 and reads entry 0x41 - 0x20 = 33. The range test keeps the index within 0 to 94.
    // A character outside the basic plane is two units and so counts as twice the widest.
    for (char16_t c : text) width += c >= 0x20 && c < 0x7F ? f.widths[size_t(c - 0x20)] : widest;
    return width;
  }
  return std::nullopt;
}

}  // namespace voxa
