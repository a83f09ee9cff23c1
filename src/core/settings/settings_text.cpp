#include "core/settings/settings_text.h"

#include <cstdint>
#include <cstring>

namespace voxa {

namespace {

constexpr std::string_view kUtf8Mark("\xEF\xBB\xBF");
constexpr std::string_view kUtf16LeMark("\xFF\xFE");
constexpr std::string_view kUtf16BeMark("\xFE\xFF");

bool IsAscii(std::string_view bytes) {
  // Eight bytes at a time: a large file costs one quick pass.
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & 0x8080808080808080u) return false;
  }
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  return true;
}

std::string Utf16(std::string_view text, bool little) {
  const std::u16string units = DecodeWtf8(text);
  std::string out(little ? kUtf16LeMark : kUtf16BeMark);
  out.reserve(2 + 2 * units.size());
  for (const char16_t u : units) {
    const char lo = char(u & 0xFF), hi = char(u >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
  }
  return out;
}

// `text` in the ANSI code page, when it reads back from there as itself: a
// code page may map a character it lacks onto a look-alike, and bytes that
// happen to be valid UTF-8 would be read as UTF-8 next time.
std::optional<std::string> Ansi(std::string_view text, FileSystem& system) {
  const std::u16string units = DecodeWtf8(text);
  std::optional<std::string> bytes = system.EncodeAnsi(units);
  if (!bytes || IsWtf8(*bytes) || system.DecodeAnsi(*bytes) != units) return std::nullopt;
  return bytes;
}

}  // namespace

SettingsText DecodeSettingsText(std::string bytes, FileSystem& system) {
  const std::string_view all(bytes);
  const auto starts = [&](std::string_view mark) { return all.substr(0, mark.size()) == mark; };
  if (starts(kUtf8Mark)) {
    bytes.erase(0, kUtf8Mark.size());
    return {std::move(bytes), TextEncoding::Utf8WithMark};
  }
  if (starts(kUtf16LeMark) || starts(kUtf16BeMark)) {
    const bool little = starts(kUtf16LeMark);
    std::u16string units;
    units.reserve(all.size() / 2);
    for (size_t i = 2; i + 1 < all.size(); i += 2) {
      const auto first = static_cast<unsigned char>(all[i]), second = static_cast<unsigned char>(all[i + 1]);
      units += little ? char16_t(first | second << 8) : char16_t(first << 8 | second);
    }
    return {EncodeWtf8(units), little ? TextEncoding::Utf16Le : TextEncoding::Utf16Be};
  }
  if (IsAscii(all)) return {std::move(bytes), TextEncoding::Ascii};
  if (IsWtf8(all)) return {std::move(bytes), TextEncoding::Utf8};
  return {EncodeWtf8(system.DecodeAnsi(all)), TextEncoding::Ansi};
}

std::optional<std::string> EncodeSettingsText(std::string_view text, TextEncoding& encoding,
                                              FileSystem& system) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return std::nullopt;
    case TextEncoding::Utf8WithMark: {
      std::string bytes;
      bytes.reserve(kUtf8Mark.size() + text.size());
      return bytes.append(kUtf8Mark).append(text);
    }
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
      return Utf16(text, encoding == TextEncoding::Utf16Le);
    case TextEncoding::Ascii:
    case TextEncoding::Ansi:
      break;
  }
  if (IsAscii(text)) return std::nullopt;  // the same bytes in the code page
  const bool windows = system.NewTextFiles() == TextFileHabit::Windows;
  if (encoding == TextEncoding::Ansi || windows) {
    if (std::optional<std::string> bytes = Ansi(text, system)) {
      encoding = TextEncoding::Ansi;
      return bytes;
    }
  }
  // The system's own encoding for Unicode holds every unit.
  encoding = windows ? TextEncoding::Utf16Le : TextEncoding::Utf8;
  return EncodeSettingsText(text, encoding, system);
}

std::string_view NewLineEnd(TextFileHabit habit) {
  return habit == TextFileHabit::Windows ? "\r\n" : "\n";
}

}  // namespace voxa
