// The INI layer on its own: encoding, lookup and update rules, write errors.
#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <cstring>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/core_bridge.h"
#include "settings/ini_line_model.h"

namespace {

// Builds the string one UTF-16 unit at a time, so lone surrogate halves and U+0000, which a normal
// literal cannot carry reliably, get in unchanged.
QString Units(std::initializer_list<char16_t> units) {
  QString text;
  for (char16_t u : units) text += QChar(u);
  return text;
}

// Lone halves do not print, so the tests compare and show strings as hex units. Units a, D800
// become "61 d800"; the blank between numbers keeps different strings from looking alike.
QString Hex(const QString& text) {
  QStringList parts;
  for (QChar c : text) parts << QString::number(c.unicode(), 16);
  return parts.join(' ');
}

TEST(Wtf8, EveryUnitSurvivesTheRoundTrip) {
  const QString cases[] = {
      QStringLiteral("plain ascii"),
      QStringLiteral("Größe – µ"),
      QStringLiteral("emoji 😀 and € sign"),
      Units({0xDF53}),                  // lone low half, as a complemented "€" gives
      Units({u'a', 0xD800, u'b'}),      // lone high half inside text
      Units({0xDC00, 0xD800}),          // halves in the wrong order
      Units({u'x', 0xDBFF}),            // high half at the very end
      Units({0xDBFF, 0xDFEF}),          // a proper pair
      Units({0x0000, 0x007F, 0x0080, 0x07FF, 0x0800, 0xFFFF}),
  };
  for (const QString& text : cases)
    EXPECT_EQ(Hex(DecodeWtf8(EncodeWtf8(text))), Hex(text)) << Hex(text).toStdString();
}

TEST(Wtf8, BytesOfPairsAndLoneHalves) {
  // A lone half is encoded like any other three-byte unit, which strict UTF-8 forbids: DF53 splits
  // into the bits 1101, 111101 and 010011, giving ED BD 93.
  EXPECT_EQ(EncodeWtf8(Units({0xDF53})), QByteArray("\xED\xBD\x93"));
  // A proper pair must become one four-byte sequence, not two three-byte halves, or other programs
  // could not read the file.
  EXPECT_EQ(EncodeWtf8(QStringLiteral("😀")), QByteArray("\xF0\x9F\x98\x80"));
  EXPECT_EQ(EncodeWtf8(QStringLiteral("€")), QByteArray("\xE2\x82\xAC"));
  // What other programs write as UTF-8 reads the same.
  const QString text = QStringLiteral("Mikrofon (Größe) 🎤");
  EXPECT_EQ(DecodeWtf8(text.toUtf8()), text);
}

// Each byte that cannot be used gives its own U+FFFD, so a sequence cut after two bytes yields two
// of them and the four-byte one past the limit yields four. The literal "a\xFF" "b" is split
// because a hex escape would otherwise swallow the b.
TEST(Wtf8, BrokenBytesReadAsReplacementCharacter) {
  const struct {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {QByteArray("a\xFF" "b"), QStringLiteral("a\uFFFDb")},
      {QByteArray("\xC0\xAF"), QStringLiteral("\uFFFD\uFFFD")},  // overlong
      {QByteArray("\xE2\x82"), QStringLiteral("\uFFFD\uFFFD")},  // cut short
      {QByteArray("\xF4\x90\x80\x80"), QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeWtf8(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

TEST(IniText, FindsValuesByTheFormatRules) {
  const QByteArray file =
      "top=outside any section\n"
      "[Input]\n"
      "Device=3\n"
      "[ form ]\n"
      ";cal=commented\n"
      "  CAL  =   -7   \n"
      "cal=second\n"
      "empty=\n"
      "noequals\n"
      "eq=a=b\n"
      "\n"
      "[Form]\n"
      "late=in a repeated section\n";
  const struct {
    const char* section;
    const char* key;
    // No value means the key was not found, while an empty string means it was found with nothing
    // after the equals sign. Callers need the difference to decide whether their default applies.
    std::optional<QString> value;
  } cases[] = {
      {"Form", "cal", QStringLiteral("-7")},   // names without case, blanks dropped, first wins
      {"FORM", "Cal", QStringLiteral("-7")},
      {"Form", "empty", QString()},
      {"Form", "eq", QStringLiteral("a=b")},
      {"Form", "noequals", std::nullopt},
      {"Form", "Device", std::nullopt},       // belongs to another section
      {"Input", "device", QStringLiteral("3")},
      {"Input", "top", std::nullopt},
      {"Form", "late", std::nullopt},          // only the first [Form] counts
      {"Other", "cal", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IniText::Find(file, c.section, c.key), c.value) << c.section << '/' << c.key;
}

TEST(IniText, ToleratesByteOrderMarkAndCrLf) {
  const QByteArray file = "\xEF\xBB\xBF[Input]\r\nShort Name=\"Größe\"\r\n";
  // Lookup drops the CR but keeps the quotes; taking them off is left to TIniFile::ReadString.
  EXPECT_EQ(IniText::Find(file, "Input", "Short Name"), QStringLiteral("\"Größe\""));
  // The added line copies the file's CR LF ending, and the mark stays in front of the first
  // section.
  EXPECT_EQ(IniText::Assign(file, "Input", "Device", "1"),
            QByteArray("\xEF\xBB\xBF[Input]\r\nShort Name=\"Größe\"\r\nDevice=1\r\n"));
}

// Each case compares the whole file, so a stray change elsewhere shows up too. A replaced line
// keeps the key's spelling but loses the blanks around the equals sign: "OnTop = 1" becomes
// "OnTop=0". A new entry goes after the section's last non-blank line, comments included, so the
// blank line before the next section stays where it was.
TEST(IniText, AssignChangesOnlyTheOneLine) {
  const struct {
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    QString value;
    QByteArray after;
  } cases[] = {
      {"new file", "", "Form", "cal", "-4", "[Form]\ncal=-4\n"},
      {"replace keeps place and spelling", "[Form]\nOnTop = 1\nleft=5\n", "form", "ontop", "0",
       "[Form]\nOnTop=0\nleft=5\n"},
      {"append after the last entry of the section",
       "[Input]\nDevice=1\n; note\n\n[Form]\ncal=3\n", "Input", "Short Name", "\"\"",
       "[Input]\nDevice=1\n; note\nShort Name=\"\"\n\n[Form]\ncal=3\n"},
      {"missing section goes to the end", "; mine\n[Extra]\nfoo=bar", "Form", "left", "7",
       "; mine\n[Extra]\nfoo=bar\n\n[Form]\nleft=7\n"},
      {"section at the end without a line end", "[Form]\ncal=3", "Form", "decay", "4",
       "[Form]\ncal=3\ndecay=4\n"},
      {"line breaks in a value stay on one line", "", "Form", "Graphic", "/a\nb\r.bmp",
       "[Form]\nGraphic=/a b .bmp\n"},
      {"bytes that are not UTF-8 are kept", "[X]\nk=\xFF\xFE\n[Form]\n", "Form", "Vpos", "-2",
       "[X]\nk=\xFF\xFE\n[Form]\nVpos=-2\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IniText::Assign(c.before, c.section, c.key, c.value), c.after) << c.name;
}

// The scanner looks at bytes where the line model decodes and parses every
// line; random files built from the pieces that matter (brackets, equals
// signs, comments, blanks, CR and LF in every order, a byte-order mark,
// non-ASCII and broken bytes, names that differ only in case) must give the
// same lookups and the same rewritten files.
TEST(IniText, AgreesWithTheLineByLineModel) {
  const QByteArray pieces[] = {
      "[", "]", "=", ";", " ", "\t", "\r", "\n", "\r\n", "\n\n", "Form", "FORM", "form",
      "Input", "cal", "CAL", "Device", "x", "1", "\"", "\xC3\xA9", "\xC3\x89", "\xFF",
      "\xE2\x84\xAA", "k", "\xED\xBD\x93", "[Form]\n", "cal=2\n", "\0"};
  // No piece contains a y, so "x y" matches no section in a generated file and keeps the
  // missing-section path covered.
  const QString sections[] = {"Form", "form", "Input", "\u00C9", "", "x y"};
  // Case pairs outside ASCII are here on purpose: é and É, and U+212A, the Kelvin sign, which
  // Unicode folds to a plain k. A byte scanner that folds only ASCII would differ from the model
  // on them.
  const QString keys[] = {"cal", "CAL", "Device", "k", "\u00E9", "\u212A", "x", "a b"};
  // The fixed seed makes every run generate the same files, so a failure can be repeated.
  QRandomGenerator random(20261215);
  for (int run = 0; run < 40000; ++run) {
    QByteArray content = random.bounded(8) == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    // The count runs from 0 to 23, so empty files and files with only the mark occur as well.
    const int count = int(random.bounded(24));
    for (int i = 0; i < count; ++i) content += pieces[random.bounded(int(std::size(pieces)))];
    const QString& section = sections[random.bounded(int(std::size(sections)))];
    const QString& key = keys[random.bounded(int(std::size(keys)))];
    // About one value in four has outer blanks and a line break, so the clean-up of values is
    // compared too.
    const QString value = random.bounded(4) == 0 ? QStringLiteral(" v\r\nw ") : QStringLiteral("42");
    // The content is shown as hex because it may hold line ends and bytes that are not valid text.
    const std::string shown = content.toHex(' ').toStdString() + " / " + section.toStdString() +
                              " / " + key.toStdString();
    // ASSERT ends the test at the first mismatch instead of reporting thousands that share one
    // cause.
    ASSERT_EQ(IniText::Find(content, section, key), line_model::Find(content, section, key)) << shown;
    // The list can name the same key twice, or in two spellings such as "CAL" and "cal". FindEach
    // must still give one result per requested name, in the order asked.
    const QStringList several = {key, keys[random.bounded(int(std::size(keys)))], "cal", "Device"};
    const QList<std::optional<QString>> each = IniText::FindEach(content, section, several);
    for (qsizetype k = 0; k < several.size(); ++k)
      ASSERT_EQ(each[k], line_model::Find(content, section, several[k])) << shown << " / " << k;
    ASSERT_EQ(IniText::Assign(content, section, key, value),
              line_model::Assign(content, section, key, value))
        << shown;
  }
}

class IniFileTest : public ::testing::Test {
 protected:
  QString Path() const { return dir_.path() + "/voxa.ini"; }
  // A failed ASSERT here leaves only this helper, not the calling test. The file is flushed and
  // closed when the QFile goes out of scope, so a TIniFile made afterwards sees all of it.
  void Write(const QByteArray& content) {
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  // A missing file and an empty one both read as empty bytes.
  QByteArray Read() const {
    QFile file(Path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Each test gets a fresh fixture and so an empty folder of its own, removed when the fixture is
  // destroyed.
  QTemporaryDir dir_;
};

TEST_F(IniFileTest, ReadsTextsNumbersAndFlags) {
  Write("[S]\nq=\"  quoted  \"\nhalf=\"open\nlong=" + QByteArray(3000, 'x') +
        "\nhex=0xFF00FF00\nupper=0X10\nbare=0x\ndollar=$10\nneg=-20\nword=abc\ntrail=7px\n"
        "blank=\nqnum=\" 12\"\nbig=2147483648\ntwo=2\nzero=0\nno=no\n");
  TIniFile ini(Path());
  EXPECT_EQ(ini.ReadString("S", "q", "d"), QStringLiteral("  quoted  "));
  // Quotes come off only as a pair; a single opening quote is part of the text.
  EXPECT_EQ(ini.ReadString("S", "half", "d"), QStringLiteral("\"open"));
  // Of the 3000 characters in the file, the first 2047 are returned.
  EXPECT_EQ(ini.ReadString("S", "long", "d"), QString(2047, u'x'));
  EXPECT_EQ(ini.ReadString("S", "missing", "d"), QStringLiteral("d"));
  // A key that is present but blank gives an empty text, not the default.
  EXPECT_EQ(ini.ReadString("S", "blank", "d"), QString());

  const struct {
    const char* key;
    // The default 99 marks values that were refused. Hex may use all 32 bits, so 0xFF00FF00 reads
    // as -16711936, while decimal 2147483648 is one past the largest int32_t and is refused. "7px"
    // is refused as a whole rather than read as 7, and the quoted " 12" loses its quotes and then
    // its blank.
    int32_t value;
  } integers[] = {
      {"hex", int32_t(0xFF00FF00)}, {"upper", 16},   {"bare", 99}, {"dollar", 16}, {"neg", -20},
      {"word", 99},                 {"trail", 99}, {"blank", 99}, {"qnum", 12},  {"big", 99},
      {"missing", 99},
  };
  for (const auto& c : integers) EXPECT_EQ(ini.ReadInteger("S", c.key, 99), c.value) << c.key;

  EXPECT_TRUE(ini.ReadBool("S", "two", false));
  EXPECT_FALSE(ini.ReadBool("S", "zero", true));
  // "no" is not a number, so the flag falls back to the default, whichever that is. Only numbers
  // decide: zero is false, and 2 is true.
  EXPECT_TRUE(ini.ReadBool("S", "no", true));
  EXPECT_FALSE(ini.ReadBool("S", "no", false));
  EXPECT_TRUE(ini.ReadBool("S", "missing", true));
}

TEST_F(IniFileTest, WritesCreateTheFileAndKeepEverythingElse) {
  TIniFile ini(Path());
  ini.WriteString("Form", "Graphic", "/p/q.bmp");
  ini.WriteInteger("Form", "TopColor", int32_t(0xFF000000));
  ini.WriteBool("Form", "Blend", true);
  ini.WriteInteger("Input", "Device", -1);
  // The other spelling must find the existing entry. Otherwise a second Blend line would appear
  // and lookups, which take the first, would still see 1.
  ini.WriteBool("form", "BLEND", false);
  EXPECT_EQ(Read(), QByteArray("[Form]\nGraphic=/p/q.bmp\nTopColor=-16777216\nBlend=0\n\n"
                               "[Input]\nDevice=-1\n"));
  // Hidden files are listed too, so a temporary file left behind by a write would be noticed.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"voxa.ini"});
}

TEST_F(IniFileTest, PrefetchedValuesGiveWayToWrites) {
  Write("[Form]\ncal=-2\n");
  TIniFile ini(Path());
  // "size" is not in the file yet, so the prefetch meets one present and one absent key. An
  // absence remembered from here must not hide the value written later.
  ini.Prefetch("Form", {"cal", "size"});
  EXPECT_EQ(ini.ReadString("Form", "cal", "-4"), QStringLiteral("-2"));
  EXPECT_EQ(ini.ReadInteger("Form", "size", 100), 100);
  ini.WriteString("Form", "cal", "-7");
  ini.WriteInteger("Form", "size", 50);
  EXPECT_EQ(ini.ReadString("Form", "cal", "-4"), QStringLiteral("-7"));
  EXPECT_EQ(ini.ReadInteger("Form", "size", 100), 50);
}

TEST_F(IniFileTest, WriteIntoMissingFolderFailsAndCreatesNothing) {
  // The doubled slash checks that the error message repeats the path exactly as it was given.
  const QString path = dir_.path() + "/absent/Corvane//voxa.ini";
  TIniFile ini(path);
  try {
    ini.WriteInteger("Input", "Device", 0);
    FAIL() << "no error";
  } catch (const ProgramError& error) {
    EXPECT_EQ(error.Message(), "Unable to write to " + path);
  }
  EXPECT_FALSE(QDir(dir_.path() + "/absent").exists());
  // The default 5 comes back, not the 0 of the failed write, so a value that never reached the
  // file is not kept in memory either.
  EXPECT_EQ(ini.ReadInteger("Input", "Device", 5), 5);
}

TEST_F(IniFileTest, WriteOverAFolderFails) {
  // This makes a folder at the very path where the settings file should be.
  QDir().mkpath(Path());
  TIniFile ini(Path());
  EXPECT_THROW(ini.WriteString("Form", "cal", "1"), ProgramError);
  EXPECT_TRUE(QFileInfo(Path()).isDir());
}

// What is not a regular file reads as no file at all, without blocking on a
// FIFO or reading an endless device, and is never replaced.
TEST_F(IniFileTest, OnlyRegularFilesAreReadOrReplaced) {
  const struct {
    const char* name;
    std::function<bool(const QString&)> make;
  } cases[] = {
      {"FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path), 0600) == 0; }},
      {"link to /dev/zero", [](const QString& path) { return QFile::link("/dev/zero", path); }},
      {"folder", [](const QString& path) { return QDir().mkdir(path); }},
      {"socket",
       [](const QString& path) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const QByteArray name = QFile::encodeName(path);
         // The name must be shorter than sun_path so that a terminating zero fits; the zeroed
         // structure supplies it.
         if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path) return false;
         std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
         // Binding creates the socket's entry in the folder, and that entry stays after the
         // descriptor is closed.
         const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return bound;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases use the same file name, so each needs its own folder.
    QTemporaryDir dir;
    const QString path = dir.path() + "/voxa.ini";
    ASSERT_TRUE(c.make(path));
    const QFileInfo before(path);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Form", "cal", "-4"), QStringLiteral("-4"));
    EXPECT_EQ(ini.ReadInteger("Form", "size", 100), 100);
    try {
      ini.WriteInteger("Form", "left", 5);
      // Unlike FAIL, this does not leave the test, so the checks below and the remaining cases
      // still run.
      ADD_FAILURE() << "no error";
    } catch (const ProgramError& error) {
      EXPECT_EQ(error.Message(), "Unable to write to " + path);
    }
    const QFileInfo after(path);
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.isDir(), before.isDir());
    // isFile follows links, so this also fails if the link to the device was replaced by a regular
    // file.
    EXPECT_FALSE(after.isFile());
    // Without QDir::System the listing would leave out FIFOs and sockets. The single name also
    // shows that the refused write left no temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System |
                                         QDir::Hidden),
              QStringList{"voxa.ini"});
  }
}

TEST_F(IniFileTest, ALinkToAFileReadsAndReplacesTheFile) {
  QDir().mkpath(dir_.path() + "/real");
  // The target has another folder and another name, so a write that replaced the link itself would
  // leave these bytes unchanged.
  const QString target = dir_.path() + "/real/settings.ini";
  {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Form]\ncal=-2\n");
  }
  ASSERT_TRUE(QFile::link(target, Path()));
  TIniFile ini(Path());
  EXPECT_EQ(ini.ReadString("Form", "cal", "-4"), QStringLiteral("-2"));
  ini.WriteString("Form", "cal", "-3");
  // The link must survive the write; replacing it would cut the user's real file off from the
  // program.
  EXPECT_TRUE(QFileInfo(Path()).isSymLink());
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("[Form]\ncal=-3\n"));
}

}  // namespace
