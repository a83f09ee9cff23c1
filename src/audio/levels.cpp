#include "audio/levels.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "settings/form2.h"

std::array<int32_t, 4001> LevelTable{};
double LevelDivisor = 10.0;

void FillLevelSegment(int32_t first, int32_t last, int32_t from, int32_t to) {
  if (last < first) return;
  // The step is added up rather than recomputed from the index: where the line
  // passes exactly through a half, the accumulated error picks the side.
  const double step = (2.0 * to - 2.0 * from) / static_cast<double>(last - first);
  double v = 2.0 * from;
  const int32_t top = static_cast<int32_t>(LevelTable.size()) - 1;
  for (int32_t i = first; i <= last; ++i) {
    if (i >= 0 && i <= top) LevelTable[i] = static_cast<int32_t>(std::nearbyint(v));
    v += step;
  }
}

void BuildLevelTable() {
  // Breakpoints 4 dB apart: eight straight pieces close to a decibel scale.
  FillLevelSegment(0, 164, 0, 25);
  FillLevelSegment(164, 260, 25, 56);
  FillLevelSegment(260, 410, 56, 88);
  FillLevelSegment(410, 653, 88, 128);
  FillLevelSegment(653, 1037, 128, 166);
  FillLevelSegment(1037, 1638, 166, 199);
  FillLevelSegment(1638, 2598, 199, 231);
  FillLevelSegment(2598, kLevelTableTop, 231, 255);
}

ChannelPeaks FindPeaks(const uint8_t* block) {
  int32_t maxL = 0, maxR = 0;
  for (int k = 0; k < kMeasuredFrames; ++k) {
    const uint8_t* frame = block + 4 * k;
    const int32_t left = static_cast<int16_t>(frame[0] | (frame[1] << 8));
    const int32_t right = static_cast<int16_t>(frame[2] | (frame[3] << 8));
    maxL = std::max(maxL, left < 0 ? -left : left);
    maxR = std::max(maxR, right < 0 ? -right : right);
  }
  return {maxL, maxR};
}

std::optional<double> ParseCalibration(const QString& text, const QLocale& locale) {
  QLocale reader = locale;
  reader.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double value = reader.toDouble(QStringView(text).trimmed(), &ok);
  // "inf" and "nan" would read as numbers but leave the meter without a scale.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString HeadroomText(double cal, const QLocale& locale) {
  QLocale writer = locale;
  writer.setNumberOptions(QLocale::OmitGroupSeparator);
  // Adding 0.0 turns -0 into 0, so a calibration of 0 reads "0 dB".
  return writer.toString(-cal + 0.0, 'g', 15) + QStringLiteral(" dB");
}

double ReadCalibration() {
  // The box changes seldom; reading it every block must neither parse nor
  // allocate again while its text and the locale stay the same.
  static bool primed = false;
  static QString lastText;
  static QLocale lastLocale;
  static std::optional<double> lastCal;
  static QString lastLabel;

  QLineEdit* box = Form2->Edit1;
  const QString text = box->text();
  const QLocale locale;
  if (!primed || text != lastText || locale != lastLocale) {
    primed = true;
    lastText = text;
    lastLocale = locale;
    lastCal = ParseCalibration(text, locale);
    if (lastCal) lastLabel = HeadroomText(*lastCal, locale);
  }
  TForm2::SetBoxColor(box, !lastCal);
  if (!lastCal) return 0.0;
  Form2->Label14->setText(lastLabel);
  return *lastCal;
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

int32_t LookupLevel(int32_t magnitude, double divisor) {
  return LevelTable[static_cast<size_t>(LevelIndex(magnitude, divisor))];
}

DisplayLevels CombineLevels(int32_t left, int32_t right, bool stereo) {
  left = std::clamp(left, 1, 512);
  right = std::clamp(right, 1, 512);
  const int32_t mean = (left + right) / 2;
  if (!stereo) return {mean, mean, mean};
  return {left, right, mean};
}
