#pragma once
// Peak measurement and the level table: from one block of samples to the
// three display levels of the voice box.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/user_interface.h"

namespace voxa {

inline constexpr int32_t kLevelTableTop = 3277;
// A block holds 1452 stereo frames; only the first 1449 are measured.
inline constexpr int kMeasuredFrames = 1449;

// Display level (0 to 510) by calibrated peak magnitude; indices 0 to 3277
// are filled by Build.
class LevelTable {
 public:
  // Fills [first..last] with the straight line from 2*from to 2*to,
  // accumulating the step so the rounding matches the table users know.
  void FillSegment(int32_t first, int32_t last, int32_t from, int32_t to);
  void Build();
  int32_t operator[](size_t index) const { return values_[index]; }
  size_t size() const { return values_.size(); }
  // The display level of a peak magnitude under a divisor.
  int32_t Lookup(int32_t magnitude, double divisor) const;

 private:
  std::array<int32_t, 4001> values_{};
};

struct ChannelPeaks {
  int32_t left = 0;
  int32_t right = 0;
};
// The largest magnitude of each channel over the measured frames of a block
// of interleaved signed 16-bit little-endian samples (-32768 counts 32768).
ChannelPeaks FindPeaks(const uint8_t* block);

// The calibration typed by the user, in dB: a number in the user's notation
// with blanks around it allowed; nothing for anything else.
std::optional<double> ParseCalibration(std::u16string_view text, const NumberFormat& format);
// The headroom label's text for a calibration: "4 dB" for -4.
std::u16string HeadroomText(double cal, const NumberFormat& format);

// 10 * 10^(cal/20), never below 1.
double DivisorForCalibration(double cal);
// The table index of a peak magnitude under a divisor: rounded to the
// nearest, ties to even, at most the table's top.
int32_t LevelIndex(int32_t magnitude, double divisor);

struct DisplayLevels {
  int32_t left, right, mean;
  bool operator==(const DisplayLevels&) const = default;
};
// Keeps each level within 1..512; mono shows the mean in all three columns.
DisplayLevels CombineLevels(int32_t left, int32_t right, bool stereo);

}  // namespace voxa
