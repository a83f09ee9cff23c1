#pragma once
// The names under which input devices are listed, chosen and stored.

#include <QString>
#include <QStringList>
#include <vector>

// A device name as the program lists, stores and compares it: up to its first
// NUL, control characters turned into blanks, trailing blanks dropped.
QString CleanDeviceName(QString name);

struct SourceLabel {
  QString description;  // what the sound server shows users
  QString name;         // the server's own name for the source, unique and stable
};

// The device names for these sources, by position: each whole description,
// cleaned. Where two or more sources would show the same name, each of them
// shows its source name in parentheses after it, so the entries differ and
// keep their names when the server lists them in another order.
QStringList DistinctDeviceNames(const std::vector<SourceLabel>& sources);
