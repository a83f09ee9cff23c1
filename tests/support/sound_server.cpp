/*
 * Drives a PulseAudio or PipeWire server by running the pactl and pw-cli command-line tools and
 * reading the text they print. A Server carries its kind and two addresses, and its methods branch
 * on the kind only where the servers need different commands: to add and remove devices. Listings,
 * defaults and waits go through pactl on both. UseServerUnderTest has to run before
 * Server::Shared, which copies PULSE_SERVER as it stands at that moment. Make adds the devices
 * first and sets the defaults last, so that the defaults can name devices just made.
 */
#include "support/sound_server.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <utility>

namespace sound {

namespace {

// Runs a tool to its end, at most 10 s; true when it ends with status 0.
bool RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
             QString* output) {
  QProcess tool;
  tool.setProcessEnvironment(env);
  tool.start(program, arguments);
  // Also false when the tool could not be started, so a missing tool counts as a failure. After a
  // time-out the second wait lets the killed process end before its QProcess goes out of scope.
  if (!tool.waitForFinished(10000)) {
    tool.kill();
    tool.waitForFinished();
    return false;
  }
  // Filled even when the tool ends with an error status; after a time-out the caller's string
  // keeps its old value.
  if (output) *output = QString::fromUtf8(tool.readAllStandardOutput());
  return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a time-out of 0.
// The time-out does not interrupt a running `done`: one that calls pactl can overrun it by that
// tool's own limit.
bool Poll(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QThread::msleep(20);
  }
  return true;
}

// Every value but "pipewire" counts as PulseAudio, a misspelt one too; UseServerUnderTest turns
// those away first.
Kind UnderTest() {
  return qgetenv("VOXA_SOUND_SERVER") == "pipewire" ? Kind::PipeWire : Kind::PulseAudio;
}

const char* NameOf(Kind kind) { return kind == Kind::PipeWire ? "PipeWire" : "PulseAudio"; }

bool UseServerUnderTest(std::string& why) {
  const QByteArray named = qgetenv("VOXA_SOUND_SERVER");
  if (!named.isEmpty() && named != "pulseaudio" && named != "pipewire") {
    why = "VOXA_SOUND_SERVER is \"" + named.toStdString() + "\"; it may be pulseaudio or pipewire";
    return false;
  }
  if (UnderTest() == Kind::PulseAudio) return true;
  const QByteArray server = qgetenv("VOXA_PIPEWIRE_SERVER");
  if (server.isEmpty()) {
    why = "a test on PipeWire needs the test desktop's PipeWire (VOXA_PIPEWIRE_SERVER, set by "
          "scripts/lib/test-env.sh start); leave the PipeWire tests out with ctest -LE pipewire";
    return false;
  }
  // Changes this process's own environment, so Shared and child processes started later see it.
  // For PulseAudio the variable stays as it was.
  qputenv("PULSE_SERVER", server);
  return true;
}

// A null sink is recorded through its monitor: sink "a" and sine "b" give "a.monitor" and "b".
QStringList Layout::SourceNames() const {
  QStringList names;
  for (const Device& sink : nullSinks) names << sink.name + QStringLiteral(".monitor");
  for (const Device& sine : sines) names << sine.name;
  return names;
}

Server Server::Shared() {
  return Server(UnderTest(), qEnvironmentVariable("PULSE_SERVER"), qEnvironmentVariable("VOXA_PIPEWIRE_RUNTIME_DIR"));
}

Server::Server(Kind kind, QString pulseServer, QString pipewireRuntime)
    : kind_(kind), pulseServer_(std::move(pulseServer)), pipewireRuntime_(std::move(pipewireRuntime)) {}

bool Server::Pactl(const QStringList& arguments, QString* output) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PULSE_SERVER"), pulseServer_);
  return RunTool(QStringLiteral("pactl"), arguments, env, output);
}

bool Server::PwCli(const QStringList& arguments, QString* output) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // An inherited PIPEWIRE_REMOTE could lead pw-cli to another socket than the default one in the
  // runtime folder.
  env.remove(QStringLiteral("PIPEWIRE_REMOTE"));
  env.insert(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), pipewireRuntime_);
  return RunTool(QStringLiteral("pw-cli"), arguments, env, output);
}

int Server::SourceIndex(const QString& name) const {
  QString all;
  Pactl({"list", "short", "sources"}, &all);
  for (const QString& line : all.split(u'\n')) {
    const QStringList fields = line.split(u'\t');
    // The short listing has tab-separated fields, index first and name second: "3", "mic" gives 3
    // for "mic". The size check skips the empty piece after the last line break.
    if (fields.size() > 1 && fields[1] == name) return fields[0].toInt();
  }
  return -1;
}

QStringList Server::SourceNames() const {
  QString all;
  Pactl({"list", "short", "sources"}, &all);
  QStringList names;
  for (const QString& line : all.split(u'\n', Qt::SkipEmptyParts)) names << line.section(u'\t', 1, 1);
  return names;
}

std::vector<int> Server::SourcesOf(qint64 pid) const {
  std::vector<int> sources;
  QString all;
  Pactl({"list", "source-outputs"}, &all);
  for (const QString& block : all.split(QStringLiteral("Source Output #"), Qt::SkipEmptyParts)) {
    // The closing quote is part of the match, so process 12 is not taken for 123. A process with
    // two streams on one source gets that source's index twice.
    if (!block.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid))) continue;
    const auto match = QRegularExpression(QStringLiteral("\\n\\s*Source: (\\d+)")).match(block);
    if (match.hasMatch()) sources.push_back(match.captured(1).toInt());
  }
  return sources;
}

bool Server::WaitForSource(const QString& name) const {
  return Poll([&] { return SourceIndex(name) >= 0; });
}

bool Server::AddNullSink(const Device& sink) const {
  if (kind_ == Kind::PulseAudio) {
    // No shell is involved, so both layers of quotes reach the module, where they hold a
    // description with blanks together.
    if (!Pactl({"load-module", "module-null-sink", "sink_name=" + sink.name, "rate=44100", "channels=2",
                "sink_properties=\"device.description='" + sink.description + "'\""}))
      return false;
  } else {
    // The node lingers after pw-cli ends.
    if (!PwCli({"create-node", "adapter",
                QStringLiteral("{ factory.name=support.null-audio-sink node.name=%1 node.description=\"%2\" "
                               "media.class=Audio/Sink object.linger=true audio.position=[FL FR] }")
                    .arg(sink.name, sink.description)}))
      return false;
  }
  return WaitForSource(sink.name + QStringLiteral(".monitor"));
}

bool Server::AddSine(const Device& sine) const {
  if (kind_ == Kind::PulseAudio) {
    if (!Pactl({"load-module", "module-sine-source", "source_name=" + sine.name, "rate=44100", "frequency=440",
                "source_properties=\"device.description='" + sine.description + "'\""}))
      return false;
    return WaitForSource(sine.name);
  }
  // PipeWire's test source, 440 Hz at full scale: its converter's channel
  // volumes halve it (its own volume property would be applied twice, by the
  // source and again by the converter).
  if (!PwCli({"create-node", "adapter",
              QStringLiteral("{ factory.name=audiotestsrc library.name=audiotestsrc/libspa-audiotestsrc "
                             "node.name=%1 node.description=\"%2\" media.class=Audio/Source "
                             "object.linger=true audio.position=[FL FR] }")
                  .arg(sine.name, sine.description)}))
    return false;
  // The volume is set by node name, so the node has to be there first.
  if (!WaitForSource(sine.name)) return false;
  // pw-cli ends with 0 even when it finds no such node: the echoed parameter tells.
  QString echoed;
  return PwCli({"set-param", sine.name, "Props", "{ channelVolumes: [ 0.5, 0.5 ] }"}, &echoed) &&
         echoed.contains(QStringLiteral("channelVolumes"));
}

bool Server::Remove(const QString& name) const {
  if (kind_ == Kind::PipeWire) return PwCli({"destroy", name});
  QString modules;
  if (!Pactl({"list", "short", "modules"}, &modules)) return false;
  // PulseAudio unloads by module index, found through the arguments the module was loaded with: a
  // line with index 23, module-null-sink and sink_name=foo yields "23" for "foo", while
  // sink_name=foobar does not match. Without a match the capture is empty and Remove returns
  // false.
  const QString module =
      QRegularExpression(QStringLiteral(R"((?m)^(\d+)\tmodule-(null-sink|sine-source)\t(sink|source)_name=%1\b)")
                             .arg(QRegularExpression::escape(name)))
          .match(modules)
          .captured(1);
  return !module.isEmpty() && Pactl({"unload-module", module});
}

bool Server::SetDefaults(const QString& sink, const QString& source) const {
  // On PipeWire the defaults are wireplumber's to keep, and it may come up
  // after pipewire-pulse: ask again until they hold.
  return Poll([&] {
    // An empty name leaves that default alone. A failed command only ends this attempt, and Poll
    // tries again.
    QString info;
    if (!sink.isEmpty() && !Pactl({"set-default-sink", sink})) return false;
    if (!source.isEmpty() && !Pactl({"set-default-source", source})) return false;
    if (!Pactl({"info"}, &info)) return false;
    // The line break belongs to the match, so a default "mic2" does not pass for "mic".
    return (sink.isEmpty() || info.contains(QStringLiteral("Default Sink: ") + sink + u'\n')) &&
           (source.isEmpty() || info.contains(QStringLiteral("Default Source: ") + source + u'\n'));
  });
}

// Stops at the first failure; devices made until then stay on the server.
bool Server::Make(const Layout& layout) const {
  for (const Device& sink : layout.nullSinks)
    if (!AddNullSink(sink)) return false;
  for (const Device& sine : layout.sines)
    if (!AddSine(sine)) return false;
  return SetDefaults(layout.defaultSink, layout.defaultSource);
}

}  // namespace sound
