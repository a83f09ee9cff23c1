// libFuzzer target: the settings file through its text functions and through
// TIniFile on a file, with the rules of reader_checks.h.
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
  const std::string broken = reader_checks::CheckSettings(data, size, g_folder->path());
  if (!broken.empty()) {
    std::fprintf(stderr, "settings rule broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
