#pragma once
// A sound server of the test's own, of the kind under test, on sockets of its
// own, so that a test may kill, restart or hang it without disturbing the
// test desktop's.
//
// On PulseAudio one daemon, started with the test desktop's command line. On
// PipeWire the three processes a desktop session runs: pipewire, wireplumber
// (on a D-Bus session bus of the server's own, without which it quits) and
// pipewire-pulse, the PulseAudio server its clients talk to.

#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <optional>

#include "support/sound_server.h"

namespace sound {

class PrivateServer : public Server {
 public:
  explicit PrivateServer(Layout layout);
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  // Starts what is not running and waits until it answers with the layout's
  // sources and defaults. A server that starts afresh (PulseAudio's daemon,
  // PipeWire's pipewire) makes the layout's devices; `layout`, when given,
  // replaces the one it was made with.
  bool Start(std::optional<Layout> layout = {});
  // The whole server goes away at once, as when it crashes or is restarted:
  // PulseAudio's daemon, or all three of PipeWire's (its devices with them).
  void Kill();
  // Only the server the clients talk to goes away: pipewire-pulse, while
  // PipeWire and its devices stay (on PulseAudio the same as Kill).
  void KillPulseServer();
  // A server that hangs: it keeps its connections and answers nothing.
  void Pause();
  void Resume();

  // Why Start failed, if it did, and what the server's processes wrote.
  QString Log() const;

 private:
  enum Part { Bus, PipeWire, WirePlumber, PipeWirePulse, PulseAudio, kParts };

  bool Running(Part part) const { return processes_[part].state() != QProcess::NotRunning; }
  bool Launch(Part part, const QString& program, const QStringList& arguments);
  void Stop(Part part);
  bool StartPulseAudio();
  bool StartPipeWire();
  bool Ready();
  // Notes why Start fails; false.
  bool Fail(const QString& why);

  // No blanks in the path: PulseAudio's module arguments are blank-separated.
  QTemporaryDir dir_;
  Layout layout_;
  std::array<QProcess, kParts> processes_;
  QString failure_;
};

}  // namespace sound
