// Loading and saving the settings file at 1 KB, 1 MB and 100 MB, in the two
// shapes that cost the old line-list reader most: the program's keys behind
// a flood of blank lines, and behind millions of short keys of no meaning to
// the program, all inside [Form]. The files are made here, in a folder of
// TMPDIR (on disk, like a real settings folder), and removed afterwards.
//
//   build/bench/settings_bench [--benchmark_filter=...]
//
// Besides the time, each run reports `peak_MiB`: how far the process's peak
// resident memory rose above its size before the run (the peak is reset
// through /proc/self/clear_refs first).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/platform/scripted_user_interface.h"
#include "core/platform/scripted_window_system.h"
#include "core/settings/settings_file.h"
#include "platform/core_bridge.h"
#include "platform/posix_file_system.h"

namespace {

enum Shape { kBlankLines, kShortKeys };

const QByteArray kHead =
    "[Input]\nDevice Name=Built-in Audio Analog Stereo\nDevice=1\nShort Name=\"Studio\"\n\n[Form]\n";
const QByteArray kTail =
    "cal=-6\ndecay=4\namber=0\nborderless=0\nontop=1\nStereo=1\nTopColor=-16777216\n"
    "BaseColor=-65536\nBlend=1\npassword=\nLocked=0\nleft=310\ntop=140\nsize=100\nBlocks=1\n"
    "Vertical=1\nGraphic=/home/user/.config/Fernhollow/Corvane/Stage.bmp\nHpos=0\nVpos=0\n"
    "MeterSize=100\n";

QByteArray MakeFile(int64_t size, Shape shape) {
  QByteArray file = kHead;
  file.reserve(qsizetype(size));
  const int64_t padding = size - kHead.size() - kTail.size();
  if (shape == kShortKeys) {
    char line[32];
    for (int64_t k = 0; file.size() + 16 < kHead.size() + padding; ++k) {
      const int n = std::snprintf(line, sizeof line, "k%08lld=1\n", static_cast<long long>(k));
      file.append(line, n);
    }
  }
  file.append(QByteArray(qsizetype(kHead.size() + padding - file.size()), '\n'));
  file.append(kTail);
  return file;
}

// The settings file as the program reads and writes it, in a folder of its own.
struct Settings {
  voxa::ScriptedUserInterface ui;
  voxa::ScriptedWindowSystem windows;
  PosixFileSystem files;
  voxa::SettingsPaths paths;
  voxa::SettingsFile file{files, ui, windows, paths};
  voxa::MeterSettings settings;
  QString IniPath() const { return Q(paths.iniPath); }
};

void PlaceFile(const QString& path, int64_t size, Shape shape) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  const QByteArray content = MakeFile(size, shape);
  if (file.write(content) != content.size()) std::abort();
}

int64_t StatusKiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ')[0].toLongLong();
  return 0;
}

// Resets the peak to the current size; returns the current size in KiB.
int64_t ResetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
  return StatusKiB("VmRSS:");
}

template <typename Routine>
void Run(benchmark::State& state, const Settings& s, Routine routine) {
  const auto shape = static_cast<Shape>(state.range(1));
  PlaceFile(s.IniPath(), state.range(0), shape);
  const int64_t before = ResetPeak();
  for (auto _ : state) routine();
  state.counters["peak_MiB"] = double(StatusKiB("VmHWM:") - before) / 1024.0;
  state.SetBytesProcessed(state.iterations() * state.range(0));
  QFile::remove(s.IniPath());
}

// Start-up's LoadSettings: every key read once.
void LoadSettings(benchmark::State& state, Settings& s) {
  Run(state, s, [&] {
    s.file.Load(s.settings);
    benchmark::DoNotOptimize(s.settings.MeterSize);
  });
}

// OK in the setup dialog: SaveSettings writes all 23 keys, each replacing
// the whole file through a synced temporary file.
void SaveSettings(benchmark::State& state, Settings& s) {
  Run(state, s, [&] { s.file.Save(s.settings, false, {788, 196}); });
}

// Closing the meter: SaveSettingsOnExit writes 5 keys.
void SaveSettingsOnExit(benchmark::State& state, Settings& s) {
  Run(state, s, [&] { s.file.SaveOnExit(s.settings, {788, 196}); });
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes", "shape"});
  for (int64_t size : {int64_t(1) << 10, int64_t(1) << 20, int64_t(100) << 20})
    for (int shape : {kBlankLines, kShortKeys}) b->Args({size, shape});
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/voxa-settings-bench-XXXXXX"));
  if (!folder.isValid()) return 1;
  Settings s;
  s.paths.settingsFolder = U(folder.path() + u'/');
  s.paths.iniPath = s.paths.settingsFolder + u"voxa.ini";
  s.paths.exeFolder = U(folder.path() + u'/');
  benchmark::RegisterBenchmark("BM_LoadSettings", [&](benchmark::State& state) { LoadSettings(state, s); })
      ->Apply(Sizes);
  benchmark::RegisterBenchmark("BM_SaveSettings", [&](benchmark::State& state) { SaveSettings(state, s); })
      ->Apply(Sizes);
  benchmark::RegisterBenchmark("BM_SaveSettingsOnExit",
                               [&](benchmark::State& state) { SaveSettingsOnExit(state, s); })
      ->Apply(Sizes);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
