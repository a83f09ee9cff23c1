#include "platform/application.h"

#include "platform/core_bridge.h"

StartEnvironment::StartEnvironment() {
  // The sound client runs as a source of the GLib main context that Qt's
  // event loop dispatches; Qt's other event loop would never run it.
  qunsetenv("QT_NO_GLIB");
  // The meter puts a few small changed areas on the screen every block, over
  // X shared memory of its own (X11ShmPresenter) that nothing waits on. Qt's
  // own puts over shared memory end with a completion event that wakes the
  // program twice (Qt's X reader thread, then this one), and wait for the
  // server before the next block may write the same place: Qt sends its
  // repaints over the connection instead, and keeps its copy of the window
  // on the server, from which it refills an uncovered window.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
    qputenv("QT_XCB_NO_MITSHM", "1");
    setShmOff_ = true;
  }
}

void StartEnvironment::Restore() {
  // Read by now; the programs the meter opens use shared memory as usual.
  if (setShmOff_) qunsetenv("QT_XCB_NO_MITSHM");
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) { Restore(); }

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const ProgramError& error) {
    if (!report_) throw;
    report_(error.Message());
  } catch (const std::exception& error) {
    if (!report_) throw;
    report_(QString::fromUtf8(error.what()));
  }
  return false;
}
