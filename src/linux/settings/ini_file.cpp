/*
 * Converts between Qt's strings and byte arrays and the core's own string types, leaving the INI
 * rules to voxa::IniText and voxa::TIniFile. The free functions work on contents passed in, while
 * TIniFile owns one core object and forwards its reads to it directly. Integer and boolean writes
 * become text first and go through WriteString, the one place where a core error is turned into
 * the program's ProgramError.
 */
#include "settings/ini_file.h"

#include "platform/core_bridge.h"

namespace {

// The length is passed explicitly in both directions, so a zero byte inside the contents does not
// cut them short.
std::string Bytes(const QByteArray& bytes) { return std::string(bytes.constData(), size_t(bytes.size())); }
QByteArray Bytes(const std::string& bytes) { return QByteArray(bytes.data(), qsizetype(bytes.size())); }

std::vector<std::u16string> Names(const QStringList& names) {
  std::vector<std::u16string> result;
  for (const QString& name : names) result.push_back(U(name));
  return result;
}

}  // namespace

QByteArray EncodeWtf8(const QString& text) { return Bytes(voxa::EncodeWtf8(U(text))); }

QString DecodeWtf8(const QByteArray& bytes) { return Q(voxa::DecodeWtf8(Bytes(bytes))); }

std::optional<QString> IniText::Find(const QByteArray& content, const QString& section, const QString& key) {
  const auto found = voxa::IniText::Find(std::string_view(content.constData(), size_t(content.size())),
                                         U(section), U(key));
  // A missing key stays distinct from a key stored with an empty value, which comes back as an
  // empty string.
  if (!found) return std::nullopt;
  return Q(*found);
}

QList<std::optional<QString>> IniText::FindEach(const QByteArray& content, const QString& section,
                                                const QStringList& keys) {
  QList<std::optional<QString>> values;
  // A missing key still adds an entry, an empty optional, so results keep their positions: with
  // only the second of three keys missing, values[1] is empty and values[2] belongs to the third.
  for (const auto& value : voxa::IniText::FindEach(
           std::string_view(content.constData(), size_t(content.size())), U(section), Names(keys)))
    values.push_back(value ? std::optional<QString>(Q(*value)) : std::nullopt);
  return values;
}

QByteArray IniText::Assign(const QByteArray& content, const QString& section, const QString& key,
                           const QString& value) {
  return Bytes(voxa::IniText::Assign(std::string_view(content.constData(), size_t(content.size())),
                                     U(section), U(key), U(value)));
}

// Members are built in declaration order, so files_ and fileName_ are ready when file_ is made
// from them, and file_ is destroyed first. The parameter has been moved from by then, hence the
// member is read.
TIniFile::TIniFile(QString fileName)
    : fileName_(std::move(fileName)), file_(std::make_unique<voxa::TIniFile>(files_, U(fileName_))) {}

TIniFile::~TIniFile() = default;

void TIniFile::Prefetch(const QString& section, const QStringList& keys) const {
  file_->Prefetch(U(section), Names(keys));
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
  return Q(file_->ReadString(U(section), U(key), U(defaultValue)));
}

int32_t TIniFile::ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const {
  return file_->ReadInteger(U(section), U(key), defaultValue);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
  return file_->ReadBool(U(section), U(key), defaultValue);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  try {
    file_->WriteString(U(section), U(key), U(value));
  } catch (const voxa::ProgramError& error) {
    throw ProgramError(Q(error.Message()));
  }
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int32_t value) {
  WriteString(section, key, QString::number(value));
}

// Stored as "1" or "0", not as words.
void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
