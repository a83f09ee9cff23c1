#pragma once
// Where the meter sits and how it stacks: its caption (the key by which it
// finds its own window), its corner on a target window, and on top or not.

#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/window_system.h"
#include "core/settings/command_line.h"
#include "core/settings/meter_settings.h"

namespace voxa {

// The key colour: pixels of it show what lies behind a borderless meter.
inline constexpr uint32_t kKeyColour = 0x400040;  // red 64, green 0, blue 64

// ShortName, or "VOXA" when it is empty.
std::u16string CaptionText(const MeterSettings& settings);

// `value` + `offset`, wrapping like the 32-bit sum it stands for.
int32_t WrappedSum(int32_t value, int32_t offset);

// The window the meter sits on, kept from one capture block to the next.
// Searching the desktop for a title costs far more than measuring one window,
// and a title that names no window would otherwise be searched for about 30
// times a second for as long as the meter runs; so the search runs again only
// when the window list has changed since the last one. Meanwhile the window
// it found is measured on every block, so a moved target is followed at once.
class TargetFinder {
 public:
  // The meter's corner on the target window: that window's outer corner plus
  // the offsets. Nothing when no target was named, or it is not there or
  // cannot be measured. Never one of our own windows: a target title equal
  // to the meter's caption would glue it to its own corner and creep by the
  // offsets on every block.
  std::optional<Point> Corner(WindowSystem& windows, const TargetWindow& target);

 private:
  bool searched_ = false;
  uint64_t listVersion_ = 0;  // the window list's version the search saw
  std::u16string title_;      // the title searched for
  WindowId window_ = 0;       // what it found
};

// Finds the meter by its caption and puts it on top or back among the
// ordinary windows as the settings say.
void ApplyStacking(WindowSystem& windows, const MeterSettings& settings);

}  // namespace voxa
