/*
 * Turns the labels into the core's strings, has the core choose the names, and returns them as Qt
 * strings.
 */
#include "platform/device_names.h"

#include "core/audio/device_names.h"
#include "platform/core_bridge.h"

QStringList DistinctDeviceNames(const std::vector<SourceLabel>& sources) {
  std::vector<voxa::SourceLabel> labels;
  // Filled by position: description first, then name; swapping them would still compile.
  for (const SourceLabel& s : sources) labels.push_back({U(s.description), U(s.name)});
  QStringList names;
  for (const std::u16string& name : voxa::DistinctDeviceNames(labels)) names << Q(name);
  return names;
}
