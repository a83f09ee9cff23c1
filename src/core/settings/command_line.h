#pragma once
// The command line: the title of a window to sit on, then the x and y
// offsets of the meter's corner from that window's corner.

#include <cstdint>
#include <string>
#include <vector>

namespace voxa {

struct TargetWindow {
  std::u16string title;  // empty: no window to sit on
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  bool operator==(const TargetWindow&) const = default;
};

// The arguments after the program name; with none, `target` stays as it
// was. An offset that is no integer counts 0; further arguments are ignored.
void ReadCommandLine(const std::vector<std::u16string>& arguments, TargetWindow& target);

}  // namespace voxa
