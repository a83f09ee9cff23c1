// The setup dialog's one layout table, checked for what a user sees: every
// shown control inside its parent, no two overlapping where the dialog was
// drawn without overlap, every text fitting its place in its font.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "core/base/text.h"
#include "core/forms/form2_layout.h"

namespace voxa {
namespace {

const FormLayout& Layout() { return Form2Layout(); }

Place ParentPlace(const ControlRow& row) {
  if (std::u16string_view(row.parent) == Layout().name) return {0, 0, Layout().clientWidth, Layout().clientHeight};
  const ControlRow* parent = Layout().Find(row.parent);
  return parent ? Place{0, 0, parent->place.w, parent->place.h} : Place{0, 0, -1, -1};
}

bool Shown(const ControlRow& row) {
  // A control shows when it and every panel it sits on show.
  for (const ControlRow* r = &row; r; r = Layout().Find(r->parent))
    if (!r->shown) return false;
  return true;
}

// As the dialog was drawn: the headroom label's place runs under its value,
// the about picture's place (wider than the picture) under the version, and
// the vertical up-down over its box's right edge.
const std::set<std::pair<std::u16string, std::u16string>>& DrawnOverlapping() {
  static const std::set<std::pair<std::u16string, std::u16string>> pairs = {
      {u"Label13", u"Label14"}, {u"Image1", u"Label1"}, {u"EditVpos", u"UpDownVpos"}};
  return pairs;
}

TEST(Form2LayoutTable, NamesAreUniqueAndParentsExist) {
  std::set<std::u16string> names;
  for (const ControlRow& row : Layout().controls) {
    EXPECT_TRUE(names.insert(row.name).second) << ToUtf8(row.name);
    EXPECT_TRUE(std::u16string_view(row.parent) == Layout().name || Layout().Find(row.parent))
        << ToUtf8(row.name);
  }
}

TEST(Form2LayoutTable, EveryShownControlLiesInsideItsParent) {
  for (const ControlRow& row : Layout().controls) {
    if (!Shown(row)) continue;
    const Place parent = ParentPlace(row);
    const Place& p = row.place;
    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.Right() <= parent.w && p.Bottom() <= parent.h && p.w > 0 && p.h > 0)
        << ToUtf8(row.name) << " at " << p.x << "," << p.y << " " << p.w << "x" << p.h;
  }
}

TEST(Form2LayoutTable, ShownControlsOverlapOnlyWhereTheDialogWasDrawnSo) {
  const auto& drawnOverlapping = DrawnOverlapping();
  std::set<std::pair<std::u16string, std::u16string>> overlapping;
  const auto& rows = Layout().controls;
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = i + 1; j < rows.size(); ++j) {
      const ControlRow& a = rows[i];
      const ControlRow& b = rows[j];
      if (std::u16string_view(a.parent) != b.parent || !Shown(a) || !Shown(b)) continue;
      if (a.place.x < b.place.Right() && b.place.x < a.place.Right() && a.place.y < b.place.Bottom() &&
          b.place.y < a.place.Bottom())
        overlapping.insert({a.name, b.name});
    }
  EXPECT_EQ(overlapping, drawnOverlapping);
}

// How far a label's text may reach: a label grows to its text, so its ink
// must end before the next shown control to its right on its line, or the
// parent's edge.
int LabelRoom(const ControlRow& label) {
  int right = ParentPlace(label).w;
  for (const ControlRow& other : Layout().controls) {
    if (&other == &label || std::u16string_view(other.parent) != label.parent || !Shown(other)) continue;
    if (DrawnOverlapping().count({label.name, other.name})) continue;
    const Place& o = other.place;
    if (o.x > label.place.x && o.y < label.place.Bottom() && label.place.y < o.Bottom()) right = std::min(right, o.x);
  }
  return right - label.place.x;
}

TEST(Form2LayoutTable, EveryTextFitsItsPlaceInItsFont) {
  for (const ControlRow& row : Layout().controls) {
    if (!row.text || row.kind == ControlKind::ComboBox || !Shown(row)) continue;
    // Trailing blanks draw nothing.
    const std::optional<int> width = TextWidth(TrimmedRight(row.text), row.font);
    ASSERT_TRUE(width) << ToUtf8(row.name) << ": no widths for its font";
    int room = row.kind == ControlKind::Label ? LabelRoom(row) : row.place.w;
    // Room the control itself takes: a box or a button's edges.
    if (row.kind == ControlKind::CheckBox || row.kind == ControlKind::RadioButton) room -= 17;
    if (row.kind == ControlKind::Button || row.kind == ControlKind::Edit) room -= 4;
    EXPECT_LE(*width, room) << ToUtf8(row.name) << " \"" << ToUtf8(row.text) << "\"";
    EXPECT_LE(row.font.pixels, row.place.h) << ToUtf8(row.name) << ": the line is taller than its place";
  }
}

TEST(Form2LayoutTable, TabWalksTheControlsInTheDialogsOrder) {
  const std::vector<std::u16string> expected = {
      u"LockSet", u"Edit1", u"Edit2", u"Button1", u"Button2", u"blended", u"CheckBox3",
      u"Edit3", u"Button4", u"Edit5", u"editHpos", u"EditVpos", u"EditSize", u"ComboBox1",
      u"Edit4", u"RadioButton1", u"RadioButton2", u"CheckBox1", u"CheckBox2", u"Button3"};
  EXPECT_EQ(Layout().TabOrder(), expected);
}

TEST(TextWidth, AddsTheAdvancesOfItsFont) {
  const FontSpec arial{u"Arial", 13, false, false};
  EXPECT_EQ(TextWidth(u"", arial), 0);
  EXPECT_GT(*TextWidth(u"WWW", arial), *TextWidth(u"iii", arial));
  EXPECT_GT(*TextWidth(u"Mono", FontSpec{u"Arial", 13, true, false}), 0);
  EXPECT_EQ(TextWidth(u"x", FontSpec{u"Wingdings", 13, false, false}), std::nullopt);
}

}  // namespace
}  // namespace voxa
