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

// The meter's corner on the target window: that window's outer corner plus
// the offsets. Nothing when no target was named, or it is not there or
// cannot be measured. Never one of our own windows: a target title equal to
// the meter's caption would glue it to its own corner and creep by the
// offsets on every block.
std::optional<Point> TargetCorner(WindowSystem& windows, const TargetWindow& target);

// Finds the meter by its caption and puts it on top or back among the
// ordinary windows as the settings say.
void ApplyStacking(WindowSystem& windows, const MeterSettings& settings);

}  // namespace voxa
