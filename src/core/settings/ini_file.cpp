#include "core/settings/ini_file.h"

#include <cstring>

#include "core/base/case_fold.h"
#include "core/base/integer_text.h"
#include "core/base/text.h"
#include "core/platform/user_interface.h"
#include "core/settings/settings_text.h"

namespace voxa {

namespace {

constexpr std::string_view kByteOrderMark("\xEF\xBB\xBF");

// The file is scanned in place: no per-line copies and no decoding of lines
// the lookup does not need, so that a file of millions of lines costs one
// pass over its bytes and no memory beyond itself. The positions that matter
// (section brackets, equals signs, line ends) are ASCII, and WTF-8 never
// hides an ASCII byte inside a longer sequence, so looking at bytes finds the
// same lines as decoding every line would.
//
// Lines are split at LF; a CR just before the LF, or ending the file, belongs
// to the line's ending. A byte-order mark at the start is not part of the
// first line.

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct LineSpan {
  size_t begin = 0;
  size_t textEnd = 0;
  size_t next = 0;
};

const char* FindByte(const char* from, char byte, size_t length) {
  return static_cast<const char*>(std::memchr(from, byte, length));
}

const char* FindLastByte(const char* from, char byte, size_t length) {
  for (size_t i = length; i > 0; --i)
    if (from[i - 1] == byte) return from + i - 1;
  return nullptr;
}

class Scan {
 public:
  explicit Scan(std::string_view content)
      : p_(content.data()),
        n_(content.size()),
        origin_(content.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0) {}

  size_t Size() const { return n_; }
  size_t Origin() const { return origin_; }
  const char* Data() const { return p_; }

  LineSpan LineAt(size_t begin) const {
    const char* newline = FindByte(p_ + begin, '\n', n_ - begin);
    const size_t end = newline ? size_t(newline - p_) : n_;
    LineSpan line{begin, end, newline ? end + 1 : n_};
    if (line.textEnd > begin && p_[line.textEnd - 1] == '\r') --line.textEnd;
    return line;
  }

  size_t LineStart(size_t pos, size_t floor) const {
    const char* newline = FindLastByte(p_ + floor, '\n', pos - floor);
    return newline ? size_t(newline - p_) + 1 : floor;
  }

  std::pair<size_t, size_t> Trim(size_t begin, size_t end) const {
    while (begin < end && IsBlank(p_[begin])) ++begin;
    while (end > begin && IsBlank(p_[end - 1])) --end;
    return {begin, end};
  }

  struct Header {
    LineSpan line;
    size_t nameBegin, nameEnd;
  };
  std::optional<Header> NextHeader(size_t from) const {
    size_t pos = from;
    while (pos < n_) {
      const char* bracket = FindByte(p_ + pos, '[', n_ - pos);
      if (!bracket) return std::nullopt;
      const size_t at = size_t(bracket - p_);
      size_t begin = at;
      while (begin > from && IsBlank(p_[begin - 1])) --begin;
      if (begin == origin_ || p_[begin - 1] == '\n') {
        const LineSpan line = LineAt(begin);
        const size_t textEnd = Trim(at, line.textEnd).second;
        const char* close = FindByte(p_ + at, ']', textEnd - at);
        const auto [nameBegin, nameEnd] = Trim(at + 1, close ? size_t(close - p_) : textEnd);
        return Header{line, nameBegin, nameEnd};
      }
      pos = at + 1;
    }
    return std::nullopt;
  }

  bool IsAscii(size_t begin, size_t end) const {
    for (size_t i = begin; i < end; ++i)
      if (static_cast<unsigned char>(p_[i]) >= 0x80) return false;
    return true;
  }

  struct Wanted {
    std::u16string name;
    std::string encoded;
    bool ascii;
    explicit Wanted(std::u16string_view n) : name(n), encoded(EncodeWtf8(n)), ascii(true) {
      for (char c : encoded)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    }
  };

  bool SameName(size_t begin, size_t end, bool asciiName, const Wanted& wanted) const {
    const size_t length = end - begin;
    if (asciiName && wanted.ascii) {
      // The common case, and most names differ in length or first letter:
      // no decoding needed.
      if (length != wanted.encoded.size()) return false;
      for (size_t i = 0; i < length; ++i)
        if (AsciiLower(p_[begin + i]) != AsciiLower(wanted.encoded[i])) return false;
      return true;
    }
    if (length == wanted.encoded.size() && std::memcmp(p_ + begin, wanted.encoded.data(), length) == 0)
      return true;
    return SameIgnoringCase(DecodeWtf8(std::string_view(p_ + begin, length)), wanted.name);
  }

  struct Section {
    LineSpan header;
    size_t bodyEnd;
  };
  std::optional<Section> FindSection(std::u16string_view section) const {
    const Wanted wanted(section);
    size_t from = origin_;
    for (;;) {
      const std::optional<Header> header = NextHeader(from);
      if (!header) return std::nullopt;
      from = header->line.next;
      if (SameName(header->nameBegin, header->nameEnd, IsAscii(header->nameBegin, header->nameEnd),
                   wanted)) {
        const std::optional<Header> following = NextHeader(from);
        return Section{header->line, following ? following->line.begin : n_};
      }
    }
  }

  struct KeyLine {
    LineSpan line;
    size_t equals;
  };

  template <typename Visit>
  void ForEachKeyLine(size_t begin, size_t end, Visit visit) const {
    size_t pos = begin;  // always a line start
    while (pos < end) {
      // Only lines with an "=" can set a key, so the others are skipped at
      // the speed of memchr.
      const char* sign = FindByte(p_ + pos, '=', end - pos);
      if (!sign) return;
      const size_t equals = size_t(sign - p_);
      const LineSpan line = LineAt(LineStart(equals, pos));
      const size_t first = Trim(line.begin, line.textEnd).first;
      if (first < equals && p_[first] != ';' && p_[first] != '[') {
        if (visit(KeyLine{line, equals}, first, Trim(first, equals).second)) return;
      }
      pos = line.next;
    }
  }

  std::optional<KeyLine> FindKey(size_t begin, size_t end, std::u16string_view key) const {
    const Wanted wanted(key);
    std::optional<KeyLine> found;
    ForEachKeyLine(begin, end, [&](const KeyLine& line, size_t nameBegin, size_t nameEnd) {
      if (SameName(nameBegin, nameEnd, IsAscii(nameBegin, nameEnd), wanted)) found = line;
      return found.has_value();
    });
    return found;
  }

  std::vector<std::optional<KeyLine>> FindKeys(size_t begin, size_t end,
                                               const std::vector<std::u16string>& keys) const {
    std::vector<Wanted> wanted;
    for (const std::u16string& key : keys) wanted.emplace_back(key);
    std::vector<std::optional<KeyLine>> found(keys.size());
    size_t missing = found.size();
    ForEachKeyLine(begin, end, [&](const KeyLine& line, size_t nameBegin, size_t nameEnd) {
      const bool ascii = IsAscii(nameBegin, nameEnd);
      for (size_t k = 0; k < wanted.size(); ++k) {
        if (found[k] || !SameName(nameBegin, nameEnd, ascii, wanted[k])) continue;
        found[k] = line;
        --missing;
      }
      return missing == 0;
    });
    return found;
  }

  std::u16string Value(const KeyLine& line) const {
    const auto [begin, end] = Trim(line.equals + 1, line.line.textEnd);
    return DecodeWtf8(std::string_view(p_ + begin, end - begin));
  }

  LineSpan LastEntry(const Section& section) const {
    for (size_t i = section.bodyEnd; i-- > section.header.next;) {
      const char c = p_[i];
      if (IsBlank(c) || c == '\n') continue;
      // A CR that ends a line belongs to its ending; any other CR is text.
      if (c == '\r' && (i + 1 == n_ || p_[i + 1] == '\n')) continue;
      return LineAt(LineStart(i, section.header.next));
    }
    return section.header;
  }

  // Whether the line has no ending at all, or a CR without LF: either way a
  // line added after it needs an LF first.
  std::string Termination(const LineSpan& line, const std::string& ending) const {
    if (line.next < n_ || (line.next > line.begin && p_[line.next - 1] == '\n')) return {};
    return line.textEnd < line.next ? std::string("\n") : ending;
  }

  // New lines follow the file's own line ends: those of its first line;
  // `fallback` when it has none.
  std::string Ending(std::string_view fallback) const {
    if (origin_ < n_) {
      const LineSpan first = LineAt(origin_);
      if (first.next > first.textEnd && p_[first.next - 1] == '\n')
        return std::string(p_ + first.textEnd, first.next - first.textEnd);
    }
    return std::string(fallback);
  }

  bool IsBlankLine(const LineSpan& line) const {
    const auto [begin, end] = Trim(line.begin, line.textEnd);
    return begin == end;
  }

 private:
  static char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

  const char* p_;
  size_t n_;
  size_t origin_;
};

}  // namespace

std::optional<std::u16string> IniText::Find(std::string_view content, std::u16string_view section,
                                            std::u16string_view key) {
  const Scan scan(content);
  const auto found = scan.FindSection(section);
  if (!found) return std::nullopt;
  const auto line = scan.FindKey(found->header.next, found->bodyEnd, key);
  if (!line) return std::nullopt;
  return scan.Value(*line);
}

std::vector<std::optional<std::u16string>> IniText::FindEach(std::string_view content,
                                                             std::u16string_view section,
                                                             const std::vector<std::u16string>& keys) {
  std::vector<std::optional<std::u16string>> values(keys.size());
  const Scan scan(content);
  const auto found = scan.FindSection(section);
  if (!found) return values;
  const auto lines = scan.FindKeys(found->header.next, found->bodyEnd, keys);
  for (size_t k = 0; k < keys.size(); ++k)
    if (lines[k]) values[k] = scan.Value(*lines[k]);
  return values;
}

std::string IniText::Assign(std::string_view content, std::u16string_view section,
                            std::u16string_view key, std::u16string_view value,
                            std::string_view newLineEnd) {
  // A line break inside a value would split it into lines of its own (and
  // could forge other keys), so it is stored as a blank.
  std::u16string flat(value);
  for (char16_t& c : flat)
    if (c == u'\r' || c == u'\n') c = u' ';
  const std::string encodedValue = EncodeWtf8(flat);

  const Scan scan(content);
  const std::string ending = scan.Ending(newLineEnd);
  const size_t n = scan.Size();
  std::string out;
  if (const auto found = scan.FindSection(section)) {
    if (const auto line = scan.FindKey(found->header.next, found->bodyEnd, key)) {
      // The key keeps the spelling it has in the file.
      const auto [nameBegin, nameEnd] = scan.Trim(line->line.begin, line->equals);
      out.reserve(n + encodedValue.size() + 1);
      out.append(scan.Data(), line->line.begin);
      out.append(scan.Data() + nameBegin, nameEnd - nameBegin);
      out += '=';
      out += encodedValue;
      out.append(scan.Data() + line->line.textEnd, n - line->line.textEnd);
      return out;
    }
    const LineSpan last = scan.LastEntry(*found);
    const std::string newLine = EncodeWtf8(key) + '=' + encodedValue + ending;
    out.reserve(n + newLine.size() + ending.size());
    out.append(scan.Data(), last.next);
    out += scan.Termination(last, ending);
    out += newLine;
    out.append(scan.Data() + last.next, n - last.next);
    return out;
  }
  out.reserve(n + 8 * ending.size() + section.size() * 3 + key.size() * 3 + encodedValue.size() + 3);
  out.append(content);
  if (scan.Origin() < n) {
    const LineSpan last = scan.LineAt(scan.LineStart(n - 1, scan.Origin()));
    out += scan.Termination(last, ending);
    if (!scan.IsBlankLine(last)) out += ending;
  }
  out += '[' + EncodeWtf8(section) + ']' + ending;
  out += EncodeWtf8(key) + '=' + encodedValue + ending;
  return out;
}

const std::string& TIniFile::Content() const {
  if (!state_) {
    std::string bytes;
    state_ = files_.ReadFile(fileName_, bytes);
    SettingsText decoded = DecodeSettingsText(std::move(bytes), files_);
    content_ = std::move(decoded.text);
    encoding_ = decoded.encoding;
  }
  return content_;
}

void TIniFile::Prefetch(const std::u16string& section, const std::vector<std::u16string>& keys) const {
  const auto values = IniText::FindEach(Content(), section, keys);
  for (size_t k = 0; k < keys.size(); ++k) prefetched_[{section, keys[k]}] = values[k];
}

std::u16string TIniFile::ReadString(const std::u16string& section, const std::u16string& key,
                                    const std::u16string& defaultValue) const {
  const auto prefetched = prefetched_.find({section, key});
  const std::optional<std::u16string> stored = prefetched != prefetched_.end()
                                                   ? prefetched->second
                                                   : IniText::Find(Content(), section, key);
  if (!stored) return defaultValue;
  std::u16string value = *stored;
  if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
    value = value.substr(1, value.size() - 2);
  if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
  return value;
}

int32_t TIniFile::ReadInteger(const std::u16string& section, const std::u16string& key,
                              int32_t defaultValue) const {
  std::u16string text = ReadString(section, key, {});
  // "0x" spells hexadecimal only when something follows it.
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
    text = u'$' + text.substr(2);
  return voxa::ReadInteger(text).value_or(defaultValue);
}

bool TIniFile::ReadBool(const std::u16string& section, const std::u16string& key,
                        bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::u16string& section, const std::u16string& key,
                           const std::u16string& value) {
  const std::string& content = Content();
  // Rewriting a file we cannot read would lose every other key in it, and
  // whatever is not a regular file is not ours to replace.
  if (state_ == FileRead::Unreadable) throw ProgramError(u"Unable to write to " + fileName_);
  std::string updated =
      IniText::Assign(content, section, key, value, NewLineEnd(files_.NewTextFiles()));
  // A file of ASCII alone stays so while what is written is ASCII too, and
  // then need not be looked through again for every key a save writes.
  const auto ascii = [](std::u16string_view text) {
    for (const char16_t c : text)
      if (c >= 0x80) return false;
    return true;
  };
  TextEncoding encoding = encoding_;
  std::optional<std::string> encoded;
  if (encoding != TextEncoding::Ascii || !ascii(section) || !ascii(key) || !ascii(value))
    encoded = EncodeSettingsText(updated, encoding, files_);
  if (!files_.ReplaceFile(fileName_, encoded ? *encoded : updated))
    throw ProgramError(u"Unable to write to " + fileName_);
  content_ = std::move(updated);
  encoding_ = encoding;
  state_ = FileRead::Read;
  prefetched_.clear();
}

void TIniFile::WriteInteger(const std::u16string& section, const std::u16string& key, int32_t value) {
  WriteString(section, key, DecimalText(value));
}

void TIniFile::WriteBool(const std::u16string& section, const std::u16string& key, bool value) {
  WriteString(section, key, value ? u"1" : u"0");
}

}  // namespace voxa
