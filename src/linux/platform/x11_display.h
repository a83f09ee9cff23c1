#pragma once
// Whether the X server that the meter is to run on can be reached. The
// toolkit ends the program with an abort when it cannot open the display, so
// the program asks first and can say what is missing.

#include <QString>

struct X11DisplayCheck {
  // A connection to the display could be made (and was closed again).
  bool open = false;
  // The display that was tried, as DISPLAY names it; empty when DISPLAY is
  // unset or empty.
  QString display;
};

// Opens and closes one connection to the display that DISPLAY names.
X11DisplayCheck CheckX11Display();
