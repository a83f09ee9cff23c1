#pragma once
// Process-wide values set once at start-up.

#include <QString>
#include <cstdint>

inline const QString kApplicationTitle = QStringLiteral("Corvane Voice Meter");

extern QString SettingsFolder;  // ends with a separator
extern QString ExeFolder;       // ends with a separator
extern QString IniPath;         // SettingsFolder + "/voxa.ini"

extern QString TargetWindowTitle;  // empty: no window to sit on
extern int32_t TargetOffsetX;
extern int32_t TargetOffsetY;
