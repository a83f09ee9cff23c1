// Test entry: one QApplication for the whole test program.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>

#include "platform/platform.h"
#include "shell/globals.h"

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
  ::testing::InitGoogleTest(&argc, argv);
  if (listing) return RUN_ALL_TESTS();
  QApplication app(argc, argv);
  SetApplicationTitle(kApplicationTitle);
  app.setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
