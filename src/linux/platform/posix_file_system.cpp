#include "platform/posix_file_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core_bridge.h"

QString GetCommonAppDataFolder() {
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!config.isEmpty()) return config;
  const QString home = qEnvironmentVariable("HOME");
  if (!home.isEmpty()) return home + QStringLiteral("/.config");
  return QString();
}


namespace {

QString Local(const std::u16string& path) {
  QString text = Q(path);
  text.replace(u'\\', u'/');
  return text;
}

}  // namespace

voxa::FileRead PosixFileSystem::ReadFile(const std::u16string& fileName, std::string& content) {
  content.clear();
  // Opening without blocking: a FIFO in place of the file would otherwise
  // hold the open until something writes to it. Only a regular file (a link
  // to one included) is read.
  const QByteArray path = QFile::encodeName(Local(fileName));
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? voxa::FileRead::Missing : voxa::FileRead::Unreadable;
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return voxa::FileRead::Unreadable;
  // The size is only a hint: the file may change while it is read.
  content.reserve(size_t(info.st_size) + 1);
  char piece[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      content.clear();
      return voxa::FileRead::Unreadable;
    }
    if (got == 0) break;
    content.append(piece, size_t(got));
  }
  return voxa::FileRead::Read;
}

bool PosixFileSystem::ReplaceFile(const std::u16string& path, const std::string& bytes) {
  // The old file is replaced only by a complete new one: every write is
  // checked, and the data must be on the disk before the rename. QSaveFile's
  // own commit ignores a failed flush or sync (a full disk shows up there),
  // so the writes go straight to the file and the sync is ours.
  QSaveFile file(Local(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  const qint64 size = qint64(bytes.size());
  if (file.write(bytes.data(), size) != size || file.error() != QFileDevice::NoError) {
    file.cancelWriting();
    return false;
  }
  int synced;
  do synced = ::fsync(file.handle());
  while (synced != 0 && errno == EINTR);
  if (synced != 0) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool PosixFileSystem::IsFile(const std::u16string& path) { return QFileInfo(Local(path)).isFile(); }

bool PosixFileSystem::Exists(const std::u16string& path) { return QFileInfo(Local(path)).exists(); }

bool PosixFileSystem::MakeFolders(const std::u16string& path) {
  // Each new folder readable by its owner alone, as the XDG base-directory
  // rules ask for configuration folders.
  const QString clean = QDir::cleanPath(Local(path));
  qsizetype from = clean.startsWith(u'/') ? 1 : 0;
  for (;;) {
    const qsizetype slash = clean.indexOf(u'/', from);
    const QString level = slash < 0 ? clean : clean.left(slash);
    if (!QFileInfo(level).isDir() && ::mkdir(QFile::encodeName(level).constData(), 0700) != 0 &&
        !QFileInfo(level).isDir())
      return false;
    if (slash < 0) return true;
    from = slash + 1;
  }
}

bool PosixFileSystem::CopyFile(const std::u16string& from, const std::u16string& to) {
  return QFile::copy(Local(from), Local(to));
}

std::u16string PosixFileSystem::ExecutableFolder() {
  if (!executableFolder_.isEmpty()) return executableFolder_.toStdU16String();
  return (QCoreApplication::applicationDirPath() + u'/').toStdU16String();
}

std::u16string PosixFileSystem::CommonAppDataFolder() {
  return GetCommonAppDataFolder().toStdU16String();
}
