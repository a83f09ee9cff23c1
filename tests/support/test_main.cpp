// Test entry: one QApplication for the whole test program.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "shell/globals.h"
#include "support/sound_server.h"

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
  ::testing::InitGoogleTest(&argc, argv);
  if (listing) return RUN_ALL_TESTS();
  // Before anything connects: the sound server under test is the one every
  // client of this program and its children reaches.
  std::string why;
  if (!sound::UseServerUnderTest(why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  QApplication app(argc, argv);
  SetApplicationTitle(kApplicationTitle);
  app.setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
