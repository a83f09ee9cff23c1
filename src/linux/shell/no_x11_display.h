#pragma once
// What the user learns when the meter cannot reach an X11 display: the
// meter finds other windows by title, keeps on top and cuts out its key
// colour through X11, so it runs on X11, or on XWayland under Wayland.

#include "platform/x11_display.h"

// Says on stderr, and as a desktop notification where the session has a
// notification service, which display the meter tried and that it needs an
// X11 one. It writes nothing else and shows no window; the program ends
// with the status it returns (1).
int ReportNoX11Display(const X11DisplayCheck& check, char* programName);
