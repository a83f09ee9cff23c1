#pragma once
// What a user sees and hears, for the end-to-end tests: tones of known
// amplitude played into the private desktop's sound server, the meter's
// columns read back from a screenshot of the whole screen, and the levels the
// calibration should give for a tone.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "core/audio/levels.h"
#include "support/live_desktop.h"

namespace e2e {

// ---------------------------------------------------------------- sound ----

// A 440 Hz tone, written as raw 44.1 kHz 16-bit stereo and played into the
// null sink whose monitor is the program's device 0. Each channel has its own
// amplitude (a fraction of full scale); 0 leaves that channel silent.
class Tone {
 public:
  Tone(double left, double right, int seconds = 40) {
    path_ = dir_.path() + "/tone.raw";
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return;
    const int frames = 44100 * seconds;
    QByteArray data(frames * 4, Qt::Uninitialized);
    auto* out = reinterpret_cast<uint8_t*>(data.data());
    for (int n = 0; n < frames; ++n) {
      const double s = std::sin(2.0 * M_PI * 440.0 * n / 44100.0);
      const int l = int(std::lround(left * 32767.0 * s));
      const int r = int(std::lround(right * 32767.0 * s));
      peakLeft_ = std::max(peakLeft_, std::abs(l));
      peakRight_ = std::max(peakRight_, std::abs(r));
      out[4 * n] = uint8_t(l & 0xFF);
      out[4 * n + 1] = uint8_t((l >> 8) & 0xFF);
      out[4 * n + 2] = uint8_t(r & 0xFF);
      out[4 * n + 3] = uint8_t((r >> 8) & 0xFF);
    }
    file.write(data);
  }
  ~Tone() { Stop(); }

  int PeakLeft() const { return peakLeft_; }
  int PeakRight() const { return peakRight_; }

  // Plays from the start; a tone already playing is stopped first.
  bool Play() {
    Stop();
    player_ = std::make_unique<QProcess>();
    player_->start(QStringLiteral("pacat"), {"--latency=5808", "-d", "voxa_sink", "--raw", "--format=s16le",
                                             "--rate=44100", "--channels=2", path_});
    return player_->waitForStarted(10000);
  }
  void Stop() {
    if (!player_) return;
    player_->kill();
    player_->waitForFinished(10000);
    player_.reset();
  }

 private:
  QTemporaryDir dir_;
  QString path_;
  int peakLeft_ = 0, peakRight_ = 0;
  std::unique_ptr<QProcess> player_;
};

// ---------------------------------------------------------------- levels ----

// Lit pairs of a column, lowest and highest acceptable.
struct PairRange {
  int low, high;
  bool Holds(int pairs) const { return pairs >= low && pairs <= high; }
};

// Lit pairs for a column level: none below 5, then one per 12, at most 11.
inline int PairsFor(int columnLevel) { return columnLevel < 5 ? 0 : std::min(11, columnLevel / 12 + 1); }

// The display level of one channel's peak magnitude under a calibration in
// dB, worked out here from the rules rather than with the program's helpers;
// only the table itself is the program's.
inline int ChannelLevel(int magnitude, double cal) {
  static const voxa::LevelTable table = [] {
    voxa::LevelTable built;
    built.Build();
    return built;
  }();
  const double divisor = std::max(1.0, 10.0 * std::pow(10.0, cal / 20.0));
  const long idx = std::min(3277L, std::lrint(magnitude / divisor));  // ties to even
  return std::clamp(int(table[size_t(idx)]), 1, 512);
}

struct Expected {
  PairRange centre, left, right;
};

// What the three columns show for a tone with these channel peaks. A block
// may miss the crest of the wave by up to half a sample, so each peak may
// come out a little lower than the tone's own; both ends are accepted.
inline Expected ExpectedColumns(int peakLeft, int peakRight, double cal, bool stereo) {
  auto columns = [&](int l, int r) {
    int left = ChannelLevel(l, cal), right = ChannelLevel(r, cal);
    const int mean = (left + right) / 2;
    if (!stereo) left = right = mean;
    return std::array<int, 3>{PairsFor(mean / 3), PairsFor(left / 3 - 20), PairsFor(right / 3 - 20)};
  };
  auto lower = [](int peak) { return peak - peak / 500 - 1; };
  const auto hi = columns(peakLeft, peakRight);
  const auto lo = columns(std::max(0, lower(peakLeft)), std::max(0, lower(peakRight)));
  return {{lo[0], hi[0]}, {lo[1], hi[1]}, {lo[2], hi[2]}};
}

// ---------------------------------------------------------------- screen ----

// The whole screen as the X server shows it.
inline QImage Screenshot() {
  QProcess import;
  import.start(QStringLiteral("import"), {"-window", "root", "png:-"});
  if (!import.waitForFinished(20000)) {
    import.kill();
    import.waitForFinished();
    return {};
  }
  return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// Where the window's client area begins on the screen.
inline std::optional<QPoint> ClientOrigin(const QString& windowId) {
  const QString info = live::Run(QStringLiteral("xwininfo"), {"-id", windowId});
  const auto x = QRegularExpression(R"(Absolute upper-left X:\s*(-?\d+))").match(info);
  const auto y = QRegularExpression(R"(Absolute upper-left Y:\s*(-?\d+))").match(info);
  if (!x.hasMatch() || !y.hasMatch()) return std::nullopt;
  return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

// The lit pairs of the centre, left and right column.
struct Columns {
  int centre = -1, left = -1, right = -1;
  std::string Text() const {
    std::ostringstream s;
    s << "centre " << centre << ", left " << left << ", right " << right;
    return s.str();
  }
};

// The meter's frame as drawn with the default colours (blended, base red,
// top black) and these lit pairs: black panel, dark segments 0x111111, lit
// pair i in red 255 - 11i.
inline QRgb FramePixel(int x, int y, const Columns& lit) {
  struct Column {
    int left, pairs;
  } const columns[] = {{80, lit.centre}, {16, lit.left}, {144, lit.right}};
  for (const Column& c : columns) {
    if (x < c.left || x >= c.left + 36) continue;
    for (int i = 0; i <= 10; ++i) {
      const bool upper = y >= 140 - 12 * i && y < 150 - 12 * i;
      const bool lower = y >= 152 + 12 * i && y < 162 + 12 * i;
      if (!upper && !lower) continue;
      return i < c.pairs ? qRgb(255 - 11 * i, 0, 0) : qRgb(0x11, 0x11, 0x11);
    }
  }
  return qRgb(0, 0, 0);
}

// Reads the columns of a 200 x 290 frame whose top-left corner is at `frame`
// in the screenshot; nothing unless every pixel of the frame is exactly what
// those columns draw (a frame caught half painted, or covered, reads as
// nothing).
inline std::optional<Columns> ReadFrame(const QImage& shot, QPoint frame) {
  if (!shot.rect().contains(QRect(frame, QSize(200, 290)))) return std::nullopt;
  auto pairs = [&](int left) {
    int n = 0;
    while (n <= 10 && qRed(shot.pixel(frame.x() + left + 18, frame.y() + 145 - 12 * n)) >= 145) ++n;
    return n;
  };
  Columns lit{pairs(80), pairs(16), pairs(144)};
  for (int y = 0; y < 290; ++y)
    for (int x = 0; x < 200; ++x)
      if ((shot.pixel(frame.x() + x, frame.y() + y) & 0xFFFFFF) != (FramePixel(x, y, lit) & 0xFFFFFF))
        return std::nullopt;
  return lit;
}

// Takes screenshots until the meter of `windowId`, whose display surface is
// `surface` (the picture at the window's size), shows columns within
// `expected`, or the time is up. `seen` gets the last reading.
inline bool WaitForColumns(const QString& windowId, QSize surface, const Expected& expected, std::string& seen,
                           int timeoutMs = 20000) {
  seen = "no readable meter";
  return live::WaitUntil(
      [&] {
        const auto origin = ClientOrigin(windowId);
        if (!origin) return false;
        // At sizes 100 the frame is copied one to one, centred on the surface.
        const QPoint frame = *origin + QPoint((surface.width() - 200) / 2, (surface.height() - 290) / 2);
        const auto lit = ReadFrame(Screenshot(), frame);
        if (!lit) {
          seen = "no readable meter";
          return false;
        }
        seen = lit->Text();
        return expected.centre.Holds(lit->centre) && expected.left.Holds(lit->left) &&
               expected.right.Holds(lit->right);
      },
      timeoutMs);
}

inline std::string Describe(const Expected& e) {
  std::ostringstream s;
  s << "centre " << e.centre.low << ".." << e.centre.high << ", left " << e.left.low << ".." << e.left.high
    << ", right " << e.right.low << ".." << e.right.high;
  return s.str();
}

// ---------------------------------------------------------------- windows ----

// The visible window of process `pid` titled exactly `title`.
inline std::optional<QString> WindowOf(qint64 pid, const QString& title, int timeoutMs = 20000) {
  QString id;
  live::WaitUntil(
      [&] {
        const QStringList ids = live::Run(QStringLiteral("xdotool"),
                                          {"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                                           "--name", "^" + QRegularExpression::escape(title) + "$"})
                                    .split(u'\n', Qt::SkipEmptyParts);
        if (ids.isEmpty()) return false;
        id = ids.first().trimmed();
        return true;
      },
      timeoutMs);
  if (id.isEmpty()) return std::nullopt;
  return id;
}

inline void Xdotool(const QStringList& arguments) { live::Run(QStringLiteral("xdotool"), arguments, 20000); }

// The value of `key` in the settings text, or nothing.
inline std::optional<QString> IniValue(const QString& ini, const QString& key) {
  const auto m = QRegularExpression("^" + QRegularExpression::escape(key) + R"(=(.*)$)",
                                    QRegularExpression::MultilineOption)
                     .match(ini);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).trimmed();
}

}  // namespace e2e
