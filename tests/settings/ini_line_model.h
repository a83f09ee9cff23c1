#pragma once
// The settings file's rules in their plainest form: the file split into a
// list of lines, every line decoded and parsed. Too slow for large files, but
// easy to check by eye; the INI layer's scanner must agree with it on every
// input.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "settings/ini_file.h"

namespace line_model {

inline const QByteArray kByteOrderMark("\xEF\xBB\xBF");

inline bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

inline QStringView TrimBlanks(QStringView text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

inline QByteArray TrimBlanks(const QByteArray& text) {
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

inline Document Split(const QByteArray& content) {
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

inline Entry Parse(const QByteArray& raw) {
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

inline bool SameName(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Index of the first header of `section`, or -1.
inline qsizetype FindSection(const Document& doc, const QString& section) {
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const Entry entry = Parse(doc.lines[i].text);
    if (entry.kind == Entry::Section && SameName(entry.name, section)) return qsizetype(i);
  }
  return -1;
}


inline std::optional<QString> Find(const QByteArray& content, const QString& section,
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

inline QByteArray Assign(const QByteArray& content, const QString& section, const QString& key,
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

}  // namespace line_model
