#pragma once
// The encodings a text file may be in, and the conversions between them and
// the program's UTF-16 that need no system: WTF-8 and Windows-1252.
//
// WTF-8 is UTF-8, except that a UTF-16 unit without its partner is written
// as its own three-byte sequence. The stored password is made of
// complemented UTF-16 units, which may be lone surrogates, and they must
// come back exactly as written; plain UTF-8 and ASCII read as usual.

#include <optional>
#include <string>
#include <string_view>

namespace voxa {

enum class TextEncoding {
  Ascii,         // no byte-order mark and no byte above 127: nothing tells
  Ansi,          // the system's ANSI code page
  Utf8,          // UTF-8 (WTF-8) without a byte-order mark
  Utf8WithMark,  // UTF-8 (WTF-8) after EF BB BF
  Utf16Le,       // after FF FE
  Utf16Be,       // after FE FF
};

// How a system writes the text files it makes.
enum class TextFileHabit {
  Unix,     // UTF-8, lines ending in LF
  Windows,  // the ANSI code page when every character fits it, else UTF-16LE
            // with a byte-order mark; lines ending in CR LF
};

std::string EncodeWtf8(std::u16string_view text);
// Bytes that are not WTF-8 read as U+FFFD.
std::u16string DecodeWtf8(std::string_view bytes);
// Whether every byte belongs to a WTF-8 sequence: UTF-8, lone surrogates
// allowed.
bool IsWtf8(std::string_view bytes);

// Windows-1252 as Windows maps it: the five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) stand for the control characters of the
// same numbers, so every byte reads and writes back as itself.
std::u16string DecodeWindows1252(std::string_view bytes);
// Nothing when some unit has no byte in the code page.
std::optional<std::string> EncodeWindows1252(std::u16string_view text);

}  // namespace voxa
