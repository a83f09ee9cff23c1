#pragma once
// The conversions between the core's text and Qt's, and the error the Qt
// side raises and reports.

#include <QByteArray>
#include <QString>
#include <exception>

#include "core/platform/user_interface.h"

// Unit for unit: QString::fromStdU16String would drop a leading byte-order
// mark, which a settings file may begin with.
inline QString Q(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}
inline std::u16string U(const QString& text) { return text.toStdU16String(); }

// Thrown by a scripted EndProcess so a test can watch the program "end".
using voxa::ProcessEnded;

// An error raised by the program that no handler catches; the application's
// error report shows its message.
class ProgramError : public std::exception {
 public:
  explicit ProgramError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
  const QString& Message() const { return message_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

// Runs a core routine where the program's handlers expect Qt's error type:
// an error the core raises reaches the application's error report the same
// way as one raised on the Qt side.
template <typename Run>
void Translating(Run run) {
  try {
    run();
  } catch (const voxa::ProgramError& error) {
    throw ProgramError(Q(error.Message()));
  }
}
