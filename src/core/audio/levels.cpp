#include "core/audio/levels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace voxa {

void LevelTable::FillSegment(int32_t first, int32_t last, int32_t from, int32_t to) {
  if (last < first) return;
  // The step is added up rather than recomputed from the index: where the
  // line passes exactly through a half, the accumulated error picks the side.
  const double step = (2.0 * to - 2.0 * from) / static_cast<double>(last - first);
  double v = 2.0 * from;
  const int32_t top = static_cast<int32_t>(values_.size()) - 1;
  for (int32_t i = first; i <= last; ++i) {
    if (i >= 0 && i <= top) values_[size_t(i)] = static_cast<int32_t>(std::nearbyint(v));
    v += step;
  }
}

void LevelTable::Build() {
  // Breakpoints 4 dB apart: eight straight pieces close to a decibel scale.
  FillSegment(0, 164, 0, 25);
  FillSegment(164, 260, 25, 56);
  FillSegment(260, 410, 56, 88);
  FillSegment(410, 653, 88, 128);
  FillSegment(653, 1037, 128, 166);
  FillSegment(1037, 1638, 166, 199);
  FillSegment(1638, 2598, 199, 231);
  FillSegment(2598, kLevelTableTop, 231, 255);
}

int32_t LevelTable::Lookup(int32_t magnitude, double divisor) const {
  return values_[static_cast<size_t>(LevelIndex(magnitude, divisor))];
}

namespace {
// The peaks of frames [from, to) together with those so far.
template <int kFrom, int kTo>
void PeaksOf(const uint8_t* block, int32_t& maxL, int32_t& maxR) {
  for (int k = kFrom; k < kTo; ++k) {
    const uint8_t* frame = block + 4 * k;
    const int32_t left = static_cast<int16_t>(frame[0] | (frame[1] << 8));
    const int32_t right = static_cast<int16_t>(frame[2] | (frame[3] << 8));
    maxL = std::max(maxL, left < 0 ? -left : left);
    maxR = std::max(maxR, right < 0 ? -right : right);
  }
}
}  // namespace

ChannelPeaks FindPeaks(const uint8_t* block) {
  int32_t maxL = 0, maxR = 0;
  // A run whose length is a multiple of eight is one the compiler's cheapest
  // vectorising takes whole; the frames past it follow one by one.
  constexpr int kWhole = kMeasuredFrames / 8 * 8;
  PeaksOf<0, kWhole>(block, maxL, maxR);
  PeaksOf<kWhole, kMeasuredFrames>(block, maxL, maxR);
  return {maxL, maxR};
}

namespace {
bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

std::optional<double> ParseCalibration(std::u16string_view text, const NumberFormat& format) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  // Spelled again in the notation from_chars reads, which no user setting
  // changes: sign, digits, "." and an exponent.
  std::string plain;
  size_t i = begin;
  const auto sign = [&] {
    if (i < end && (text[i] == format.minusSign || text[i] == u'-')) {
      plain += '-';
      ++i;
    } else if (i < end && (text[i] == format.plusSign || text[i] == u'+')) {
      ++i;
    }
  };
  const auto digits = [&] {
    size_t count = 0;
    for (; i < end && IsDigit(text[i]); ++i, ++count) plain += char(text[i]);
    return count;
  };
  sign();
  size_t mantissa = digits();
  if (i < end && text[i] == format.decimalPoint) {
    plain += '.';
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return std::nullopt;
  if (i < end && (text[i] == u'e' || text[i] == u'E')) {
    plain += 'e';
    ++i;
    sign();
    if (digits() == 0) return std::nullopt;
  }
  // Group separators and anything else left over make no number.
  if (i != end) return std::nullopt;
  double value = 0;
  const auto [last, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // Out of range would leave the meter without a scale, like "inf".
  if (error != std::errc() || last != plain.data() + plain.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::u16string HeadroomText(double cal, const NumberFormat& format) {
  char buffer[64];
  // Adding 0.0 turns -0 into 0, so a calibration of 0 reads "0 dB".
  const auto [last, error] =
      std::to_chars(buffer, buffer + sizeof buffer, -cal + 0.0, std::chars_format::general, 15);
  std::u16string text;
  if (error == std::errc()) {
    for (const char* p = buffer; p != last; ++p) {
      const char c = *p;
      text += c == '.' ? format.decimalPoint : c == '-' ? format.minusSign : char16_t(c);
    }
  }
  return text + u" dB";
}

double DivisorForCalibration(double cal) {
  const double divisor = 10.0 * std::pow(10.0, cal / 20.0);
  return divisor < 1.0 ? 1.0 : divisor;
}

int32_t LevelIndex(int32_t magnitude, double divisor) {
  double index = std::nearbyint(magnitude / divisor);
  if (!(index <= kLevelTableTop)) index = kLevelTableTop;
  if (index < 0) index = 0;
  return static_cast<int32_t>(index);
}

DisplayLevels CombineLevels(int32_t left, int32_t right, bool stereo) {
  left = std::clamp(left, 1, 512);
  right = std::clamp(right, 1, 512);
  const int32_t mean = (left + right) / 2;
  if (!stereo) return {mean, mean, mean};
  return {left, right, mean};
}

}  // namespace voxa
