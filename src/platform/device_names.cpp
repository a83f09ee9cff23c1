#include "platform/device_names.h"

#include <QHash>

QString CleanDeviceName(QString name) {
  const qsizetype nul = name.indexOf(QChar(u'\0'));
  if (nul >= 0) name.truncate(nul);
  // A line break or tab inside a name would break the settings line that
  // stores it, and the name read back would never match again.
  for (QChar& c : name)
    if (c.category() == QChar::Other_Control) c = u' ';
  while (!name.isEmpty() && name.back() == u' ') name.chop(1);
  return name;
}

QStringList DistinctDeviceNames(const std::vector<SourceLabel>& sources) {
  QStringList names;
  QHash<QString, int> uses;
  for (const SourceLabel& s : sources) {
    names << CleanDeviceName(s.description.isEmpty() ? s.name : s.description);
    ++uses[names.back()];
  }
  for (qsizetype i = 0; i < names.size(); ++i)
    if (uses.value(names[i]) > 1)
      names[i] += QStringLiteral(" (") + CleanDeviceName(sources[size_t(i)].name) + u')';
  return names;
}
