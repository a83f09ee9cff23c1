#pragma once
// The core's platform interfaces over the installed Qt-side platform, while
// the program's handlers still run on Qt types: every box, prompt and
// stacking request of the core reaches the same UserInterface and
// WindowSystem that the rest of the program uses.

#include <QString>

#include "core/platform/file_system.h"
#include "core/platform/user_interface.h"
#include "core/platform/window_system.h"
#include "platform/user_interface.h"

voxa::UserInterface& CoreUI();
voxa::WindowSystem& CoreWindows();
voxa::FileSystem& Files();

// Unit for unit: QString::fromStdU16String would drop a leading byte-order
// mark, which a settings file may begin with.
inline QString Q(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}
inline std::u16string U(const QString& text) { return text.toStdU16String(); }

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
