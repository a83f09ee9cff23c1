/*
 * Tests whether the display named by DISPLAY accepts a connection, then drops the connection.
 */
#include "platform/x11_display.h"

#include <xcb/xcb.h>

X11DisplayCheck CheckX11Display() {
  X11DisplayCheck check;
  check.display = qEnvironmentVariable("DISPLAY");
  if (check.display.isEmpty()) return check;
  // xcb_connect returns an object even on failure, so the error is queried separately and the
  // object released either way.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  check.open = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return check;
}
