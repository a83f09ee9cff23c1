#pragma once
// The names under which input devices are listed, chosen and stored.

#include <string>
#include <vector>

#include "core/platform/wave_input.h"

namespace voxa {

// A device name as the program lists, stores and compares it: up to its
// first NUL, control characters turned into blanks, trailing blanks and
// control characters dropped.
std::u16string CleanDeviceName(std::u16string_view name);

struct SourceLabel {
  std::u16string description;  // what the sound server shows users
  std::u16string name;         // the server's own name for the source, unique and stable
};

// The device names for these sources, by position: each whole description,
// cleaned. Where two or more sources would show the same name, each of them
// shows its source name in parentheses after it, so the entries differ and
// keep their names when the server lists them in another order.
std::vector<std::u16string> DistinctDeviceNames(const std::vector<SourceLabel>& sources);

// The wave input's devices by number, each name cleaned, made afresh on each
// call: the one list the device choice and the dialog's list both use.
std::vector<std::u16string> InputDeviceNames(WaveInput& input);

}  // namespace voxa
