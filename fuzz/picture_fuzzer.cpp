// libFuzzer target: the Windows bitmap and JPEG decoders and the loader that
// picks between them, with the rules of reader_checks.h.
#include <QCoreApplication>

#include "reader_checks.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Qt finds its image plugins through the application object.
  static QCoreApplication app(*argc, *argv);
  reader_checks::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reader_checks::Require(reader_checks::CheckPicture(data, size, reader_checks::ScratchFolder()), "picture");
  return 0;
}
