// libFuzzer target: the Windows bitmap and JPEG decoders and the loader that
// picks between them, with the rules of reader_checks.h.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "reader_checks.h"

namespace {
QTemporaryDir* g_folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Qt finds its image plugins through the application object.
  static QCoreApplication app(*argc, *argv);
  // Every run rewrites a file there; on tmpfs the save's sync costs nothing.
  static QTemporaryDir folder(
      (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
      QStringLiteral("/voxa-fuzz-XXXXXX"));
  if (!folder.isValid()) std::abort();
  g_folder = &folder;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string broken = reader_checks::CheckPicture(data, size, g_folder->path());
  if (!broken.empty()) {
    std::fprintf(stderr, "picture rule broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
