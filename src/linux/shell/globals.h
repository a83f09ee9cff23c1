#pragma once
// The program's title, which names the task-bar entry and captions the
// platform's own boxes.

#include <QString>

inline const QString kApplicationTitle = QStringLiteral("Corvane Voice Meter");
