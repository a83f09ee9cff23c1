#include "core/audio/device_names.h"

#include <map>

namespace voxa {

std::u16string CleanDeviceName(std::u16string_view name) {
  std::u16string clean(name.substr(0, name.find(u'\0')));
  // A line break or tab inside a name would break the settings line that
  // stores it, and the name read back would never match again.
  for (char16_t& c : clean)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = u' ';
  while (!clean.empty() && clean.back() == u' ') clean.pop_back();
  return clean;
}

std::vector<std::u16string> DistinctDeviceNames(const std::vector<SourceLabel>& sources) {
  std::vector<std::u16string> names;
  std::map<std::u16string, int> uses;
  for (const SourceLabel& s : sources) {
    names.push_back(CleanDeviceName(s.description.empty() ? s.name : s.description));
    ++uses[names.back()];
  }
  for (size_t i = 0; i < names.size(); ++i)
    if (uses[names[i]] > 1) names[i] += u" (" + CleanDeviceName(sources[i].name) + u')';
  return names;
}

std::vector<std::u16string> InputDeviceNames(WaveInput& input) {
  std::vector<std::u16string> names = input.DeviceNames();
  for (std::u16string& name : names) name = CleanDeviceName(name);
  return names;
}

}  // namespace voxa
