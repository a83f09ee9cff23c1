// libFuzzer target: the settings file through its text functions and through
// TIniFile on a file, with the rules of reader_checks.h.
#include <QCoreApplication>

#include "reader_checks.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  reader_checks::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reader_checks::Require(reader_checks::CheckSettings(data, size, reader_checks::ScratchFolder()), "settings");
  return 0;
}
