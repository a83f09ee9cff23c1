/*
 * Runs a sound server as child processes whose home and runtime folder lie in a temporary folder,
 * which keeps sockets, settings and logs apart from the desktop's. The constructor settles the
 * socket paths and, for PipeWire, writes wireplumber's settings. Start launches what is not
 * running, in the order in which the parts need each other, or leaves the work to StartPulseAudio;
 * both finish in Ready, which polls until sources and defaults match the layout. Because Start
 * looks at the state of each process, it can be called again after Kill or KillPulseServer and
 * brings back just what is gone.
 */
#include "support/private_sound_server.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <utility>

namespace sound {

namespace {

// Indexed by Part, so the order has to follow that enum. The names also give the log files theirs,
// which is how Log finds them.
const char* const kProgram[] = {"dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse", "pulseaudio"};

}  // namespace

PrivateServer::PrivateServer(Layout layout)
    : Server(UnderTest(), {}, {}),
      dir_(QDir::tempPath() + QStringLiteral("/voxa-sound-XXXXXX")),
      layout_(std::move(layout)) {
  const QString run = dir_.path() + QStringLiteral("/run");
  QDir().mkpath(run);
  // Access for the owner alone, as the XDG specification demands of a runtime folder.
  QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // pipewire-pulse takes its socket's place from the runtime folder.
  pulseServer_ = QStringLiteral("unix:") + run + (kind_ == Kind::PipeWire ? "/pulse/native" : "/native");
  pipewireRuntime_ = run;
  if (kind_ == Kind::PipeWire) {
    // No hardware: wireplumber would take the machine's sound cards, cameras
    // and Bluetooth devices (the user's own session may be using them).
    const QString config = dir_.path() + QStringLiteral("/.config/wireplumber/");
    // wireplumber finds these files because Launch makes dir_ its HOME and removes XDG_CONFIG_HOME
    // from its environment.
    for (const auto& [folder, line] :
         {std::pair{"main.lua.d", "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\n"
                                  "libcamera_monitor.enabled = false\n"},
          std::pair{"bluetooth.lua.d", "bluez_monitor.enabled = false\n"}}) {
      QDir().mkpath(config + QString::fromLatin1(folder));
      QFile file(config + QString::fromLatin1(folder) + QStringLiteral("/51-no-hardware.lua"));
      if (file.open(QIODevice::WriteOnly)) file.write(line);
    }
  }
}

PrivateServer::~PrivateServer() {
  Resume();
  // Clients go before the servers they are connected to, and the bus goes last. Stop passes over
  // the parts that were not started.
  for (Part part : {PipeWirePulse, WirePlumber, PipeWire, PulseAudio, Bus}) Stop(part);
}

bool PrivateServer::Launch(Part part, const QString& program, const QStringList& arguments) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Nothing of the test desktop's servers, display or settings.
  for (const char* name : {"DISPLAY", "PULSE_SERVER", "PULSE_RUNTIME_PATH", "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR",
                           "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("HOME"), dir_.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), pipewireRuntime_);
  // Only the PipeWire kind has a bus of its own. The PulseAudio daemon gets no address at all,
  // since the desktop's was removed above.
  if (kind_ == Kind::PipeWire)
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir_.path() + "/bus");
  QProcess& process = processes_[part];
  process.setProcessEnvironment(env);
  const QString log = dir_.path() + u'/' + program + QStringLiteral(".log");
  // Appending keeps the output from before a restart, so Log shows each run of a part.
  process.setStandardOutputFile(log, QIODevice::Append);
  process.setStandardErrorFile(log, QIODevice::Append);
  process.start(program, arguments);
  // Tells only that the program was executed, not that it listens yet. That is why Start polls for
  // sockets and answers after launching.
  return process.waitForStarted(10000);
}

void PrivateServer::Stop(Part part) {
  QProcess& process = processes_[part];
  // Needed for more than speed: the process id of a QProcess that is not running is 0, and kill
  // with 0 signals the whole process group of the test.
  if (process.state() == QProcess::NotRunning) return;
  ::kill(static_cast<pid_t>(process.processId()), SIGCONT);
  process.kill();
  process.waitForFinished(10000);
}

bool PrivateServer::Start(std::optional<Layout> layout) {
  failure_.clear();
  // The old layout is kept because its device names are needed further down to remove those
  // devices.
  const Layout before = layout_;
  if (layout) layout_ = std::move(*layout);
  if (kind_ == Kind::PulseAudio) return StartPulseAudio();

  const QString bus = dir_.path() + QStringLiteral("/bus");
  if (!Running(Bus)) {
    // A socket file left by an earlier bus would satisfy the poll below before the new bus
    // listens.
    QFile::remove(bus);
    if (!Launch(Bus, kProgram[Bus], {"--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus}) ||
        !Poll([&] { return QFile::exists(bus); }))
      return Fail(QStringLiteral("no D-Bus session bus"));
  }
  // Has to be read before the launch. The devices live in pipewire, so a fresh one has none and
  // needs them made, while one that kept running still has them.
  const bool fresh = !Running(PipeWire);
  if (fresh) {
    // The socket of a killed pipewire is left behind: wireplumber would find
    // it before the new one listens.
    const QString socket = pipewireRuntime_ + QStringLiteral("/pipewire-0");
    QFile::remove(socket);
    if (!Launch(PipeWire, kProgram[PipeWire], {}) ||
        !Poll([&] { return Running(PipeWire) && QFile::exists(socket); }))
      return Fail(QStringLiteral("pipewire did not start"));
  }
  if (!Running(WirePlumber) && !Launch(WirePlumber, kProgram[WirePlumber], {}))
    return Fail(QStringLiteral("wireplumber did not start"));
  if (!Running(PipeWirePulse) && !Launch(PipeWirePulse, kProgram[PipeWirePulse], {}))
    return Fail(QStringLiteral("pipewire-pulse did not start"));
  if (!Poll([&] { return Running(PipeWirePulse) && Pactl({"info"}); }))
    return Fail(QStringLiteral("pipewire-pulse does not answer"));
  // With pipewire still up, a new layout replaces the devices by name. After KillPulseServer a
  // plain Start() comes here with fresh false and no layout, and neither removes nor makes
  // anything.
  if (!fresh && layout) {
    for (const Device& device : before.nullSinks) Remove(device.name);
    for (const Device& device : before.sines) Remove(device.name);
  }
  if ((fresh || layout) && !Make(layout_)) return Fail(QStringLiteral("the devices could not be made"));
  return Ready();
}

bool PrivateServer::Fail(const QString& why) {
  failure_ = why;
  return false;
}

bool PrivateServer::StartPulseAudio() {
  if (Running(PulseAudio)) return Ready();
  // Dropping five characters removes the "unix:" prefix, as the module wants the bare path:
  // "unix:/tmp/x/run/native" becomes "/tmp/x/run/native".
  QString script = QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n")
                       .arg(pulseServer_.mid(5));
  for (const Device& sink : layout_.nullSinks)
    script += QStringLiteral("load-module module-null-sink sink_name=%1 rate=44100 channels=2 "
                             "sink_properties=\"device.description='%2'\"\n")
                  .arg(sink.name, sink.description);
  for (const Device& sine : layout_.sines)
    script += QStringLiteral("load-module module-sine-source source_name=%1 rate=44100 frequency=440 "
                             "source_properties=\"device.description='%2'\"\n")
                  .arg(sine.name, sine.description);
  // The defaults follow the modules that make the devices they name. An empty name leaves the
  // choice to the server.
  if (!layout_.defaultSink.isEmpty()) script += QStringLiteral("set-default-sink %1\n").arg(layout_.defaultSink);
  if (!layout_.defaultSource.isEmpty())
    script += QStringLiteral("set-default-source %1\n").arg(layout_.defaultSource);
  QFile config(dir_.path() + QStringLiteral("/daemon.pa"));
  if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  config.write(script.toUtf8());
  // Closing flushes the script to disk before the daemon reads it.
  config.close();
  // -n leaves out the default script, so only the devices of the layout exist. Without
  // daemonizing, the daemon stays the direct child that Stop and Pause signal.
  if (!Launch(PulseAudio, kProgram[PulseAudio],
              {"-n", "-F", config.fileName(), "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
               "--realtime=no", "--high-priority=no", "--enable-memfd=no", "--log-target=stderr"}))
    return Fail(QStringLiteral("pulseaudio did not start"));
  if (!Poll([&] { return Running(PulseAudio) && Pactl({"info"}); }))
    return Fail(QStringLiteral("pulseaudio does not answer"));
  return Ready();
}

bool PrivateServer::Ready() {
  const QStringList expected = layout_.SourceNames();
  // Declared outside the poll so that the last state seen can go into the failure message.
  QStringList names;
  QString info;
  const bool ready = Poll([&] {
    names = SourceNames();
    for (const QString& name : expected)
      if (!names.contains(name)) return false;
    // pipewire-pulse keeps a dummy output while no other sink exists; it
    // goes when the first sink comes.
    if (!layout_.nullSinks.empty() && names.size() != expected.size()) return false;
    if (!Pactl({"info"}, &info)) return false;
    // The newline closes the name: without it a default sink "out" would also match "Default Sink:
    // out2".
    return (layout_.defaultSink.isEmpty() || info.contains("Default Sink: " + layout_.defaultSink + u'\n')) &&
           (layout_.defaultSource.isEmpty() || info.contains("Default Source: " + layout_.defaultSource + u'\n'));
  });
  return ready || Fail(QStringLiteral("not ready: sources %1 where %2 were expected; %3")
                           .arg(names.join(u' '), expected.join(u' '), info.trimmed()));
}

void PrivateServer::Kill() {
  // The bus is left running, so the next Start finds it and goes straight on to pipewire.
  for (Part part : {PipeWirePulse, WirePlumber, PipeWire, PulseAudio}) Stop(part);
}

void PrivateServer::KillPulseServer() {
  if (kind_ == Kind::PipeWire)
    Stop(PipeWirePulse);
  else
    Kill();
}

void PrivateServer::Pause() {
  // The Running test guards the signal: for a part that is not running the process id is 0, and
  // SIGSTOP would then stop the test's own process group.
  for (Part part : {PipeWirePulse, WirePlumber, PipeWire, PulseAudio})
    if (Running(part)) ::kill(static_cast<pid_t>(processes_[part].processId()), SIGSTOP);
}

void PrivateServer::Resume() {
  for (Part part : {PipeWirePulse, WirePlumber, PipeWire, PulseAudio})
    if (Running(part)) ::kill(static_cast<pid_t>(processes_[part].processId()), SIGCONT);
}

QString PrivateServer::Log() const {
  QString all = failure_.isEmpty() ? QString() : QStringLiteral("Start failed: ") + failure_ + u'\n';
  for (const char* program : kProgram) {
    QFile log(dir_.path() + u'/' + QString::fromLatin1(program) + QStringLiteral(".log"));
    // Programs that were not launched have no log file and are left out.
    if (log.open(QIODevice::ReadOnly))
      all += QStringLiteral("--- %1\n").arg(QString::fromLatin1(program)) + QString::fromUtf8(log.readAll());
  }
  return all;
}

}  // namespace sound
