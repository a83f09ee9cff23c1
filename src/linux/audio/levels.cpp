#include "audio/levels.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include "platform/core_bridge.h"
#include "settings/form2.h"

voxa::LevelTable LevelTable;
double LevelDivisor = 10.0;

void BuildLevelTable() { LevelTable.Build(); }

int32_t LookupLevel(int32_t magnitude, double divisor) { return LevelTable.Lookup(magnitude, divisor); }

namespace {
voxa::NumberFormat FormatOf(const QLocale& locale) {
  voxa::NumberFormat format;
  format.decimalPoint = locale.decimalPoint().front().unicode();
  if (!locale.groupSeparator().isEmpty()) format.groupSeparator = locale.groupSeparator().front().unicode();
  format.minusSign = locale.negativeSign().front().unicode();
  format.plusSign = locale.positiveSign().front().unicode();
  return format;
}
}  // namespace

double ReadCalibration() {
  // The box changes seldom; reading it every block must neither parse nor
  // allocate again while its text and the locale stay the same.
  TForm2::CalibrationReading& last = Form2->LastCalibration;
  QLineEdit* box = Form2->Edit1;
  const QString text = box->text();
  const QLocale locale;
  if (!last.primed || text != last.text || locale != last.locale) {
    last.primed = true;
    last.text = text;
    last.locale = locale;
    const voxa::NumberFormat format = FormatOf(locale);
    last.cal = voxa::ParseCalibration(U(text), format);
    if (last.cal) last.label = Q(voxa::HeadroomText(*last.cal, format));
  }
  TForm2::SetBoxColor(box, !last.cal);
  if (!last.cal) return 0.0;
  Form2->Label14->setText(last.label);
  return *last.cal;
}
