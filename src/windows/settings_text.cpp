#include "windows/settings_text.h"

#include "windows/wide_text.h"

namespace win {

std::string SettingsText(std::string_view bytes) {
  auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  bool little = starts("\xFF\xFE");
  if (!little && !starts("\xFE\xFF")) return std::string(bytes);
  std::wstring text;
  text.reserve((bytes.size() - 2) / 2);
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
    auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
    text.push_back(wchar_t(lo | hi << 8));
  }
  return Narrow(text);
}

}  // namespace win
