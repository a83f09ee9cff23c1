#include "settings/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <vector>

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

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView TrimBlanks(QStringView text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

QByteArray TrimBlanks(const QByteArray& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.mid(begin, end - begin);
}

// A line as stored, without its ending; the ending is kept apart so that
// lines the program does not touch are written back exactly.
struct Line {
  QByteArray text;
  QByteArray ending;
};

struct Document {
  bool byteOrderMark = false;
  std::vector<Line> lines;

  QByteArray Join() const {
    QByteArray out = byteOrderMark ? kByteOrderMark : QByteArray();
    for (const Line& line : lines) out += line.text + line.ending;
    return out;
  }
  // New lines follow the file's own line ends. A lone CR can only end the
  // last line; it is no line end to copy, since lines are split at LF.
  QByteArray Ending() const {
    if (!lines.empty() && lines.front().ending.endsWith('\n')) return lines.front().ending;
    return QByteArrayLiteral("\n");
  }
  // Before a line is added after `line`: a line that ends the file without
  // LF gets one (after its CR, if it has one), or the new line would join it.
  static void Terminate(Line& line, const QByteArray& ending) {
    if (line.ending.isEmpty()) line.ending = ending;
    else if (!line.ending.endsWith('\n')) line.ending += '\n';
  }
};

Document Split(const QByteArray& content) {
  Document doc;
  qsizetype pos = 0;
  if (content.startsWith(kByteOrderMark)) {
    doc.byteOrderMark = true;
    pos = kByteOrderMark.size();
  }
  while (pos < content.size()) {
    const qsizetype newline = content.indexOf('\n', pos);
    Line line;
    if (newline < 0) {
      line.text = content.mid(pos);
      pos = content.size();
    } else {
      line.text = content.mid(pos, newline - pos);
      line.ending = QByteArrayLiteral("\n");
      pos = newline + 1;
    }
    if (line.text.endsWith('\r')) {
      line.text.chop(1);
      line.ending.prepend('\r');
    }
    doc.lines.push_back(std::move(line));
  }
  return doc;
}

struct Entry {
  enum Kind { Blank, Other, Section, Key } kind = Blank;
  QString name;   // section or key name, blanks dropped
  QString value;  // key value, blanks dropped
};

Entry Parse(const QByteArray& raw) {
  const QString decoded = DecodeWtf8(raw);
  const QStringView text = TrimBlanks(decoded);
  Entry entry;
  if (text.isEmpty()) return entry;
  entry.kind = Entry::Other;
  if (text.front() == u'[') {
    const qsizetype close = text.indexOf(u']');
    entry.kind = Entry::Section;
    entry.name = TrimBlanks(close < 0 ? text.mid(1) : text.mid(1, close - 1)).toString();
    return entry;
  }
  if (text.front() == u';') return entry;
  const qsizetype equals = text.indexOf(u'=');
  if (equals <= 0) return entry;
  entry.name = TrimBlanks(text.left(equals)).toString();
  if (entry.name.isEmpty()) return entry;
  entry.kind = Entry::Key;
  entry.value = TrimBlanks(text.mid(equals + 1)).toString();
  return entry;
}

bool SameName(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Index of the first header of `section`, or -1.
qsizetype FindSection(const Document& doc, const QString& section) {
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const Entry entry = Parse(doc.lines[i].text);
    if (entry.kind == Entry::Section && SameName(entry.name, section)) return qsizetype(i);
  }
  return -1;
}

}  // namespace

std::optional<QString> IniText::Find(const QByteArray& content, const QString& section,
                                     const QString& key) {
  const Document doc = Split(content);
  const qsizetype header = FindSection(doc, section);
  if (header < 0) return std::nullopt;
  for (size_t i = size_t(header) + 1; i < doc.lines.size(); ++i) {
    const Entry entry = Parse(doc.lines[i].text);
    if (entry.kind == Entry::Section) break;
    if (entry.kind == Entry::Key && SameName(entry.name, key)) return entry.value;
  }
  return std::nullopt;
}

QByteArray IniText::Assign(const QByteArray& content, const QString& section, const QString& key,
                           const QString& value) {
  // A line break inside a value would split it into lines of its own (and
  // could forge other keys), so it is stored as a blank.
  QString flat = value;
  flat.replace(u'\r', u' ').replace(u'\n', u' ');
  const QByteArray encodedValue = EncodeWtf8(flat);

  Document doc = Split(content);
  const QByteArray ending = doc.Ending();
  const qsizetype header = FindSection(doc, section);
  if (header >= 0) {
    size_t last = size_t(header);
    for (size_t i = size_t(header) + 1; i < doc.lines.size(); ++i) {
      const Entry entry = Parse(doc.lines[i].text);
      if (entry.kind == Entry::Section) break;
      if (entry.kind == Entry::Key && SameName(entry.name, key)) {
        // The key keeps the spelling it has in the file.
        Line& line = doc.lines[i];
        line.text = TrimBlanks(line.text.left(line.text.indexOf('='))) + '=' + encodedValue;
        return doc.Join();
      }
      if (entry.kind != Entry::Blank) last = i;
    }
    Document::Terminate(doc.lines[last], ending);
    doc.lines.insert(doc.lines.begin() + qsizetype(last) + 1,
                     Line{EncodeWtf8(key) + '=' + encodedValue, ending});
    return doc.Join();
  }
  if (!doc.lines.empty()) {
    Document::Terminate(doc.lines.back(), ending);
    if (Parse(doc.lines.back().text).kind != Entry::Blank) doc.lines.push_back(Line{{}, ending});
  }
  doc.lines.push_back(Line{'[' + EncodeWtf8(section) + ']', ending});
  doc.lines.push_back(Line{EncodeWtf8(key) + '=' + encodedValue, ending});
  return doc.Join();
}

QByteArray TIniFile::Load() const {
  QFile file(fileName_);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
  const std::optional<QString> stored = IniText::Find(Load(), section, key);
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
  QFile current(fileName_);
  QByteArray content;
  if (current.open(QIODevice::ReadOnly)) {
    content = current.readAll();
    current.close();
  } else if (current.exists()) {
    // Rewriting a file we cannot read would lose every other key in it.
    fail();
  }
  const QByteArray updated = IniText::Assign(content, section, key, value);
  QSaveFile file(fileName_);
  if (!file.open(QIODevice::WriteOnly)) fail();
  if (file.write(updated) != updated.size() || !file.commit()) fail();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int32_t value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
