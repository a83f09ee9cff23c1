// The main window's mouse commands: the left button drags the window, the
// right button runs the setup dialog.
#include "audio/capture.h"
#include "display/background.h"
#include "platform/platform.h"
#include "platform/wave_in.h"
#include "platform/window_system.h"
#include "settings/form2.h"
#include "settings/meter_settings.h"
#include "settings/settings_file.h"
#include "shell/command_line.h"
#include "shell/form1.h"
#include "shell/globals.h"
#include "shell/placement.h"

namespace {

void RunSetupDialog() {
  // The dialog's model fills it, runs it and saves what OK confirms; the
  // meter then takes on the window settings.
  Translating([] { Form2->Model().Execute(); });
  ApplyWindowGeometry();
  ReloadBackground();
  ApplyStacking();
}

}  // namespace

void TForm1::Image1MouseDown(Qt::MouseButton button) {
  // Not restored on an error: the window then stays without its resize rule
  // until a later mouse command completes.
  canResizeAttached = false;
  if (button == Qt::LeftButton) Windows().DragMove(this);
  else if (button == Qt::RightButton) RunSetupDialog();
  canResizeAttached = true;
}
