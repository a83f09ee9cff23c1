#pragma once
// The sound server's sources under the names the program lists (the rules
// are the core's, core/audio/device_names.h).

#include <QString>
#include <QStringList>
#include <vector>

struct SourceLabel {
  QString description;  // what the sound server shows users
  QString name;         // the server's own name for the source, unique and stable
};

QStringList DistinctDeviceNames(const std::vector<SourceLabel>& sources);
