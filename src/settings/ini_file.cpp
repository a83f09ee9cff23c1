#include "settings/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/user_interface.h"
#include "shell/command_line.h"

QByteArray EncodeWtf8(const QString& text) {
  QByteArray out;
  out.reserve(text.size() * 3);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = text[i].unicode();
    // Only a proper pair becomes one code point; a lone half keeps its own
    // three bytes so that it comes back as the same unit.
    if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
      ++i;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

QString DecodeWtf8(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  const auto follows = [&](qsizetype k) { return k < n && (p[k] & 0xC0) == 0x80; };
  qsizetype i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out += QChar(char16_t(b));
      ++i;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF && follows(i + 1)) {
      out += QChar(char16_t(((b & 0x1F) << 6) | (p[i + 1] & 0x3F)));
      i += 2;
      continue;
    }
    if (b >= 0xE0 && b <= 0xEF && follows(i + 1) && follows(i + 2)) {
      const char32_t c = ((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
      if (c >= 0x800) {  // surrogates included: that is the point of WTF-8
        out += QChar(char16_t(c));
        i += 3;
        continue;
      }
    }
    if (b >= 0xF0 && b <= 0xF4 && follows(i + 1) && follows(i + 2) && follows(i + 3)) {
      const char32_t c = ((b & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) |
                         ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
      if (c >= 0x10000 && c <= 0x10FFFF) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
        i += 4;
        continue;
      }
    }
    out += QChar(char16_t(0xFFFD));
    ++i;
  }
  return out;
}

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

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

// One line: [begin, textEnd) is its text, [textEnd, next) its ending.
struct LineSpan {
  qsizetype begin = 0;
  qsizetype textEnd = 0;
  qsizetype next = 0;
};

class Scan {
 public:
  explicit Scan(const QByteArray& content)
      : p_(content.constData()),
        n_(content.size()),
        origin_(content.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0) {}

  qsizetype Size() const { return n_; }
  qsizetype Origin() const { return origin_; }
  const char* Data() const { return p_; }

  // The line that begins at `begin`.
  LineSpan LineAt(qsizetype begin) const {
    const auto* newline = static_cast<const char*>(std::memchr(p_ + begin, '\n', size_t(n_ - begin)));
    const qsizetype end = newline ? newline - p_ : n_;
    LineSpan line{begin, end, newline ? end + 1 : n_};
    if (line.textEnd > begin && p_[line.textEnd - 1] == '\r') --line.textEnd;
    return line;
  }

  // Start of the line that holds the byte at `pos`, not before `floor` (a line start).
  qsizetype LineStart(qsizetype pos, qsizetype floor) const {
    const auto* newline = static_cast<const char*>(memrchr(p_ + floor, '\n', size_t(pos - floor)));
    return newline ? newline - p_ + 1 : floor;
  }

  // [begin, end) without blanks at either side.
  std::pair<qsizetype, qsizetype> Trim(qsizetype begin, qsizetype end) const {
    while (begin < end && IsBlank(p_[begin])) ++begin;
    while (end > begin && IsBlank(p_[end - 1])) --end;
    return {begin, end};
  }

  // The next section header at or after `from` (a line start), with the
  // position of its name; nothing when there is none.
  struct Header {
    LineSpan line;
    qsizetype nameBegin, nameEnd;
  };
  std::optional<Header> NextHeader(qsizetype from) const {
    qsizetype pos = from;
    while (pos < n_) {
      const auto* bracket = static_cast<const char*>(std::memchr(p_ + pos, '[', size_t(n_ - pos)));
      if (!bracket) return std::nullopt;
      const qsizetype at = bracket - p_;
      qsizetype begin = at;
      while (begin > from && IsBlank(p_[begin - 1])) --begin;
      if (begin == origin_ || p_[begin - 1] == '\n') {
        const LineSpan line = LineAt(begin);
        const qsizetype textEnd = Trim(at, line.textEnd).second;
        const auto* close = static_cast<const char*>(std::memchr(p_ + at, ']', size_t(textEnd - at)));
        const auto [nameBegin, nameEnd] = Trim(at + 1, close ? close - p_ : textEnd);
        return Header{line, nameBegin, nameEnd};
      }
      pos = at + 1;
    }
    return std::nullopt;
  }

  // Whether [begin, end) holds only ASCII bytes.
  bool IsAscii(qsizetype begin, qsizetype end) const {
    for (qsizetype i = begin; i < end; ++i)
      if (uchar(p_[i]) >= 0x80) return false;
    return true;
  }

  // A name asked for, encoded once for the comparisons.
  struct Wanted {
    QString name;
    QByteArray encoded;
    bool ascii;
    explicit Wanted(const QString& n) : name(n), encoded(EncodeWtf8(n)), ascii(IsAscii(encoded)) {}
  };

  // The name at [begin, end), ASCII or not as `asciiName` says, against one
  // asked for, without regard to case.
  bool SameName(qsizetype begin, qsizetype end, bool asciiName, const Wanted& wanted) const {
    const qsizetype length = end - begin;
    if (asciiName && wanted.ascii) {
      // The common case, and most names differ in length or first letter:
      // no decoding needed.
      if (length != wanted.encoded.size()) return false;
      for (qsizetype i = 0; i < length; ++i)
        if (AsciiLower(p_[begin + i]) != AsciiLower(wanted.encoded[i])) return false;
      return true;
    }
    if (length == wanted.encoded.size() &&
        std::memcmp(p_ + begin, wanted.encoded.constData(), size_t(length)) == 0)
      return true;
    return QString::compare(DecodeWtf8(QByteArray::fromRawData(p_ + begin, length)), wanted.name,
                            Qt::CaseInsensitive) == 0;
  }

  // The body of the first section named `section`: the header and the line
  // start where the next section begins (or the end).
  struct Section {
    LineSpan header;
    qsizetype bodyEnd;
  };
  std::optional<Section> FindSection(const QString& section) const {
    const Wanted wanted(section);
    qsizetype from = origin_;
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

  // A line in a section that sets a key, with the position of its first "=".
  struct KeyLine {
    LineSpan line;
    qsizetype equals;
  };

  // Calls `visit(keyLine, nameBegin, nameEnd)` for every line in [begin, end)
  // that sets a key, in order, until it returns true.
  template <typename Visit>
  void ForEachKeyLine(qsizetype begin, qsizetype end, Visit visit) const {
    qsizetype pos = begin;  // always a line start
    while (pos < end) {
      // Only lines with an "=" can set a key, so the others are skipped at
      // the speed of memchr.
      const auto* sign = static_cast<const char*>(std::memchr(p_ + pos, '=', size_t(end - pos)));
      if (!sign) return;
      const qsizetype equals = sign - p_;
      const LineSpan line = LineAt(LineStart(equals, pos));
      const qsizetype first = Trim(line.begin, line.textEnd).first;
      if (first < equals && p_[first] != ';' && p_[first] != '[') {
        if (visit(KeyLine{line, equals}, first, Trim(first, equals).second)) return;
      }
      pos = line.next;
    }
  }

  // The first line in [begin, end) that sets `key`.
  std::optional<KeyLine> FindKey(qsizetype begin, qsizetype end, const QString& key) const {
    const Wanted wanted(key);
    std::optional<KeyLine> found;
    ForEachKeyLine(begin, end, [&](const KeyLine& line, qsizetype nameBegin, qsizetype nameEnd) {
      if (SameName(nameBegin, nameEnd, IsAscii(nameBegin, nameEnd), wanted)) found = line;
      return found.has_value();
    });
    return found;
  }

  // The first line in [begin, end) for each of `keys`, in one pass.
  std::vector<std::optional<KeyLine>> FindKeys(qsizetype begin, qsizetype end,
                                               const QStringList& keys) const {
    std::vector<Wanted> wanted;
    for (const QString& key : keys) wanted.emplace_back(key);
    std::vector<std::optional<KeyLine>> found(size_t(keys.size()));
    size_t missing = found.size();
    ForEachKeyLine(begin, end, [&](const KeyLine& line, qsizetype nameBegin, qsizetype nameEnd) {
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

  QString Value(const KeyLine& line) const {
    const auto [begin, end] = Trim(line.equals + 1, line.line.textEnd);
    return DecodeWtf8(QByteArray::fromRawData(p_ + begin, end - begin));
  }

  // The last line in (header, bodyEnd) whose text is more than blanks, or the
  // header itself: a new key goes after it.
  LineSpan LastEntry(const Section& section) const {
    for (qsizetype i = section.bodyEnd - 1; i >= section.header.next; --i) {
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
  QByteArray Termination(const LineSpan& line, const QByteArray& ending) const {
    if (line.next < n_ || (line.next > line.begin && p_[line.next - 1] == '\n')) return {};
    return line.textEnd < line.next ? QByteArray("\n") : ending;
  }

  // New lines follow the file's own line ends: those of its first line.
  QByteArray Ending() const {
    if (origin_ < n_) {
      const LineSpan first = LineAt(origin_);
      if (first.next > first.textEnd && p_[first.next - 1] == '\n')
        return QByteArray(p_ + first.textEnd, first.next - first.textEnd);
    }
    return QByteArrayLiteral("\n");
  }

  bool IsBlankLine(const LineSpan& line) const {
    const auto [begin, end] = Trim(line.begin, line.textEnd);
    return begin == end;
  }

  QByteArray Bytes(qsizetype begin, qsizetype end) const { return QByteArray(p_ + begin, end - begin); }

 private:
  static char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
  static bool IsAscii(const QByteArray& bytes) {
    for (char c : bytes)
      if (uchar(c) >= 0x80) return false;
    return true;
  }

  const char* p_;
  qsizetype n_;
  qsizetype origin_;
};

}  // namespace

std::optional<QString> IniText::Find(const QByteArray& content, const QString& section,
                                     const QString& key) {
  const Scan scan(content);
  const auto found = scan.FindSection(section);
  if (!found) return std::nullopt;
  const auto line = scan.FindKey(found->header.next, found->bodyEnd, key);
  if (!line) return std::nullopt;
  return scan.Value(*line);
}

QList<std::optional<QString>> IniText::FindEach(const QByteArray& content, const QString& section,
                                                const QStringList& keys) {
  QList<std::optional<QString>> values(keys.size());
  const Scan scan(content);
  const auto found = scan.FindSection(section);
  if (!found) return values;
  const auto lines = scan.FindKeys(found->header.next, found->bodyEnd, keys);
  for (qsizetype k = 0; k < keys.size(); ++k)
    if (lines[size_t(k)]) values[k] = scan.Value(*lines[size_t(k)]);
  return values;
}

QByteArray IniText::Assign(const QByteArray& content, const QString& section, const QString& key,
                           const QString& value) {
  // A line break inside a value would split it into lines of its own (and
  // could forge other keys), so it is stored as a blank.
  QString flat = value;
  flat.replace(u'\r', u' ').replace(u'\n', u' ');
  const QByteArray encodedValue = EncodeWtf8(flat);

  const Scan scan(content);
  const QByteArray ending = scan.Ending();
  const qsizetype n = scan.Size();
  QByteArray out;
  const auto append = [&](const QByteArray& piece) { out.append(piece); };
  if (const auto found = scan.FindSection(section)) {
    if (const auto line = scan.FindKey(found->header.next, found->bodyEnd, key)) {
      // The key keeps the spelling it has in the file.
      const auto [nameBegin, nameEnd] = scan.Trim(line->line.begin, line->equals);
      out.reserve(n + encodedValue.size() + 1);
      out.append(scan.Data(), line->line.begin);
      out.append(scan.Data() + nameBegin, nameEnd - nameBegin);
      out.append('=');
      append(encodedValue);
      out.append(scan.Data() + line->line.textEnd, n - line->line.textEnd);
      return out;
    }
    const LineSpan last = scan.LastEntry(*found);
    const QByteArray newLine = EncodeWtf8(key) + '=' + encodedValue + ending;
    out.reserve(n + newLine.size() + ending.size());
    out.append(scan.Data(), last.next);
    append(scan.Termination(last, ending));
    append(newLine);
    out.append(scan.Data() + last.next, n - last.next);
    return out;
  }
  out.reserve(n + 8 * ending.size() + section.size() * 3 + key.size() * 3 + encodedValue.size() + 3);
  out.append(content);
  if (scan.Origin() < n) {
    const LineSpan last = scan.LineAt(scan.LineStart(n - 1, scan.Origin()));
    append(scan.Termination(last, ending));
    if (!scan.IsBlankLine(last)) append(ending);
  }
  append('[' + EncodeWtf8(section) + ']' + ending);
  append(EncodeWtf8(key) + '=' + encodedValue + ending);
  return out;
}

namespace {

// Opening without blocking: a FIFO in place of the file would otherwise
// hold the open until something writes to it. Only a regular file (a link
// to one included) is read; a FIFO, a device, a socket or a folder counts as
// unreadable.
enum class ReadResult { Read, Missing, Unreadable };

ReadResult ReadRegularFile(const QString& fileName, QByteArray& content) {
  content.clear();
  const QByteArray path = QFile::encodeName(fileName);
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return ReadResult::Unreadable;
  // The size is only a hint: the file may change while it is read.
  content.reserve(qsizetype(info.st_size) + 1);
  char piece[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      content.clear();
      return ReadResult::Unreadable;
    }
    if (got == 0) break;
    content.append(piece, qsizetype(got));
  }
  return ReadResult::Read;
}

}  // namespace

const QByteArray& TIniFile::Content() const {
  if (state_ == State::NotLoaded) {
    switch (ReadRegularFile(fileName_, content_)) {
      case ReadResult::Read: state_ = State::Loaded; break;
      case ReadResult::Missing: state_ = State::Missing; break;
      case ReadResult::Unreadable: state_ = State::Unreadable; break;
    }
  }
  return content_;
}

void TIniFile::Prefetch(const QString& section, const QStringList& keys) const {
  const QList<std::optional<QString>> values = IniText::FindEach(Content(), section, keys);
  for (qsizetype k = 0; k < keys.size(); ++k) prefetched_[{section, keys[k]}] = values[k];
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
  const auto prefetched = prefetched_.find({section, key});
  const std::optional<QString> stored = prefetched != prefetched_.end()
                                            ? prefetched->second
                                            : IniText::Find(Content(), section, key);
  if (!stored) return defaultValue;
  QString value = *stored;
  if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
    value = value.mid(1, value.size() - 2);
  value.truncate(kMaxValueLength);
  return value;
}

int32_t TIniFile::ReadInteger(const QString& section, const QString& key,
                              int32_t defaultValue) const {
  QString text = ReadString(section, key, QString());
  // "0x" spells hexadecimal only when something follows it.
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
    text = u'$' + text.mid(2);
  return ::ReadInteger(text).value_or(defaultValue);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  const auto fail = [this] { throw ProgramError(QStringLiteral("Unable to write to ") + fileName_); };
  const QByteArray& content = Content();
  // Rewriting a file we cannot read would lose every other key in it, and
  // whatever is not a regular file is not ours to replace.
  if (state_ == State::Unreadable) fail();
  QByteArray updated = IniText::Assign(content, section, key, value);

  // The old file is replaced only by a complete new one: every write is
  // checked, and the data must be on the disk before the rename. QSaveFile's
  // own commit ignores a failed flush or sync (a full disk shows up there),
  // so the writes go straight to the file and the sync is ours.
  QSaveFile file(fileName_);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail();
  const auto discard = [&] {
    file.cancelWriting();
    fail();
  };
  if (file.write(updated) != updated.size() || file.error() != QFileDevice::NoError) discard();
  int synced;
  do synced = ::fsync(file.handle());
  while (synced != 0 && errno == EINTR);
  if (synced != 0) discard();
  if (!file.commit()) fail();
  content_ = std::move(updated);
  state_ = State::Loaded;
  prefetched_.clear();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int32_t value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
