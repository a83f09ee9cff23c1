#pragma once
// The sound server a live test runs on, and how a test reaches and changes it.
//
// Users run the meter on PulseAudio or on PipeWire (through pipewire-pulse,
// which speaks PulseAudio's protocol). The live tests listed in
// tests/CMakeLists.txt as EVERY_SOUND_SERVER run once on each: their ctest
// names end in "@pulseaudio" or "@pipewire", they carry the label of that
// server, and VOXA_SOUND_SERVER tells the test program which one it is. The
// test desktop (scripts/lib/test-env.sh) runs both servers with the same
// devices; the test's main points PULSE_SERVER at the one under test, so
// everything that follows PULSE_SERVER (the wave input, the real program,
// pactl, pacat) goes there.

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace sound {

enum class Kind { PulseAudio, PipeWire };

// The server under test: VOXA_SOUND_SERVER, "pulseaudio" (also when unset) or "pipewire".
Kind UnderTest();
const char* NameOf(Kind kind);

// Points PULSE_SERVER at the test desktop's server of the kind under test.
// False, with the reason, when VOXA_SOUND_SERVER names no server or the
// desktop runs none of that kind.
bool UseServerUnderTest(std::string& why);

// Polls `done` every 20 ms for up to `timeoutMs` (a busy machine may take seconds
// to start a server); true when done. Runs no event loop.
bool Poll(const std::function<bool()>& done, int timeoutMs = 20000);

// A device of a server without hardware, by name and description.
struct Device {
  QString name, description;
};

// The devices a server holds: null sinks, whose monitors are live inputs
// carrying what is played into them; sine sources, 440 Hz at half of full
// scale; and the defaults.
struct Layout {
  std::vector<Device> nullSinks;
  std::vector<Device> sines;
  QString defaultSink, defaultSource;
  // The names of the sources these devices give, in no order.
  QStringList SourceNames() const;
};

// One server of the kind under test as a test reaches it: pactl through its
// PulseAudio socket and, on PipeWire, pw-cli through its runtime folder.
class Server {
 public:
  // The test desktop's server under test.
  static Server Shared();
  Server(Kind kind, QString pulseServer, QString pipewireRuntime);

  Kind Type() const { return kind_; }
  // The PulseAudio server address, as PULSE_SERVER takes it.
  QString PulseServer() const { return pulseServer_; }

  // Runs pactl against this server; true when it succeeds.
  bool Pactl(const QStringList& arguments, QString* output = nullptr) const;
  // The index of the source named `name`, -1 when there is none.
  int SourceIndex(const QString& name) const;
  // The sources that the record streams of process `pid` are connected to.
  std::vector<int> SourcesOf(qint64 pid) const;
  // The names of the sources, in the server's order.
  QStringList SourceNames() const;

  // Adds a device and waits until PulseAudio clients see it. On PipeWire a
  // node made with pw-cli, since pipewire-pulse's module-null-sink cuts a
  // description at its first blank and it has no sine source.
  bool AddNullSink(const Device& sink) const;
  bool AddSine(const Device& sine) const;
  // Removes a device that Add made, at once.
  bool Remove(const QString& name) const;
  // Sets the default sink and source and waits until the server reports them.
  bool SetDefaults(const QString& sink, const QString& source) const;
  // Makes the layout's devices and sets its defaults.
  bool Make(const Layout& layout) const;

 protected:
  // Runs pw-cli against this PipeWire; its standard output in `output`.
  bool PwCli(const QStringList& arguments, QString* output = nullptr) const;
  bool WaitForSource(const QString& name) const;

  Kind kind_;
  QString pulseServer_;
  QString pipewireRuntime_;
};

}  // namespace sound
