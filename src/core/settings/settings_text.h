#pragma once
// The settings file's bytes as the text the INI rules work on, and back, in
// the encodings Windows editors and the system's profile functions write.
//
// A file with a byte-order mark is read in that encoding (UTF-8, UTF-16LE,
// UTF-16BE). One without a mark is read as UTF-8 when it is valid UTF-8
// (lone surrogates allowed, as the program writes its password), otherwise
// in the system's ANSI code page. A save keeps the encoding. Where the file
// is in the ANSI code page and the new text has a character the code page
// lacks, the file goes over to the system's own encoding for Unicode
// (UTF-16LE with a mark on Windows, UTF-8 elsewhere) rather than lose it. A
// file that tells nothing (ASCII alone, or none yet) is written as the
// system writes the files it makes.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/text_encoding.h"
#include "core/platform/file_system.h"

namespace voxa {

struct SettingsText {
  std::string text;  // WTF-8, without a byte-order mark
  TextEncoding encoding = TextEncoding::Ascii;
};

// A last odd byte of UTF-16 is dropped. UTF-8 and ASCII bytes become the
// text as they are, without a copy.
SettingsText DecodeSettingsText(std::string bytes, FileSystem& system);
// The bytes of `text` (WTF-8) in `encoding`, or in the encoding the rules
// above go over to; `encoding` becomes the one the bytes are in. Nothing
// when the bytes are the text itself (UTF-8 without a mark, ASCII), so that
// a large file is not copied for every key a save writes.
std::optional<std::string> EncodeSettingsText(std::string_view text, TextEncoding& encoding,
                                              FileSystem& system);

// The line end of a file the system makes.
std::string_view NewLineEnd(TextFileHabit habit);

}  // namespace voxa
