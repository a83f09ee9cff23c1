// How long after a tone starts the meter shows it (or a recorder hands it
// on). Plays silence into a sink of the sound server (PULSE_SERVER is
// honoured), starts a tone now and then, and times each start against what
// follows:
//   tone_delay --window ID [options]  the window's pixels on the screen
//                                     change (a column through its middle,
//                                     read back from the X server)
//   tone_delay --stdin [options]      raw 16-bit stereo read from standard
//                                     input (a recorder's output piped in)
//                                     turns loud
// Options: --sink NAME (default voxa_sink), --onsets N (10), --amplitude A
// (0.5 of full scale), --again-after S (time the onsets once more after S
// seconds more of silence, to see whether the delay grows). A tone "starts"
// when its first sample reaches the sink, as a recorder of the sink's
// monitor hears it; the player's own latency report is no measure of that
// on pipewire-pulse, where it moves by tens of milliseconds.
// Prints one line per onset, then "median_ms M worst_ms W onsets N" (after
// --again-after, "start: ..." and "after S s: ..."); exits 1 when an onset
// was never seen.
#include <pulse/error.h>
#include <pulse/simple.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A stream of 16-bit stereo at 44100 Hz on `device`; null, with the reason
// said, when the server refuses it.
pa_simple* OpenStream(pa_stream_direction_t direction, const std::string& device, const char* name,
                      const pa_buffer_attr& attr) {
  const pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 2};
  int error = 0;
  pa_simple* simple =
      pa_simple_new(nullptr, "tone_delay", direction, device.c_str(), name, &spec, nullptr, &attr, &error);
  if (!simple)
    std::fprintf(stderr, "tone_delay: cannot %s %s: %s\n", direction == PA_STREAM_PLAYBACK ? "play into" : "record",
                 device.c_str(), pa_strerror(error));
  return simple;
}

// Plays silence, or the tone while it is on, in small writes so that a start
// asked for reaches the sink within a couple of milliseconds of the write.
class Player {
 public:
  bool Open(const std::string& sink, double amplitude) {
    amplitude_ = amplitude;
    pa_buffer_attr attr;
    attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = uint32_t(-1);
    attr.tlength = kWriteFrames * 4 * 4;
    simple_ = OpenStream(PA_STREAM_PLAYBACK, sink, "tone onsets", attr);
    if (!simple_) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  ~Player() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (simple_) pa_simple_free(simple_);
  }
  // Starts the tone with the next write; returns when the write is made.
  void StartTone() {
    started_ = false;
    tone_ = true;
    while (!started_) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  void StopTone() { tone_ = false; }

 private:
  static constexpr int kWriteFrames = 64;

  void Run() {
    std::vector<int16_t> buffer(kWriteFrames * 2);
    long phase = 0;
    while (!stop_) {
      const bool tone = tone_;
      if (tone) {
        for (int i = 0; i < kWriteFrames; ++i, ++phase) {
          const auto v = int16_t(std::lround(amplitude_ * 32767.0 * std::sin(2 * M_PI * 440.0 * double(phase) / 44100.0)));
          buffer[size_t(2 * i)] = buffer[size_t(2 * i + 1)] = v;
        }
      } else {
        std::fill(buffer.begin(), buffer.end(), int16_t(0));
        phase = 0;
      }
      int error = 0;
      if (pa_simple_write(simple_, buffer.data(), buffer.size() * 2, &error) < 0) break;
      if (tone) started_ = true;
    }
  }

  pa_simple* simple_ = nullptr;
  double amplitude_ = 0.5;
  std::thread thread_;
  std::atomic<bool> stop_{false}, tone_{false};
  std::atomic<bool> started_{false};
};

// Times when a tone reaches the sink, from its monitor: records it in
// fragments of the player's own size (so the server's pace stays what the
// player alone asks for) and places the first loud frame within its
// fragment, which comes when the fragment's last frame is there.
class MonitorReference {
 public:
  bool Open(const std::string& sink) {
    pa_buffer_attr attr;
    attr.maxlength = attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    attr.fragsize = kFrames * 4;
    simple_ = OpenStream(PA_STREAM_RECORD, sink + ".monitor", "tone reference", attr);
    if (!simple_) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  ~MonitorReference() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (simple_) pa_simple_free(simple_);
  }
  void Arm() {
    reachedAt_ = 0;
    armed_ = true;
  }
  // When the tone armed for reached the sink; 0 while not yet.
  int64_t ReachedAt() const { return reachedAt_; }

 private:
  static constexpr int kFrames = 256;

  void Run() {
    std::vector<int16_t> buffer(kFrames * 2);
    while (!stop_) {
      int error = 0;
      if (pa_simple_read(simple_, buffer.data(), buffer.size() * 2, &error) < 0) break;
      const int64_t now = NowUs();
      if (!armed_) continue;
      for (int i = 0; i < kFrames; ++i)
        if (std::abs(int(buffer[size_t(2 * i)])) > 1000) {
          reachedAt_ = now - int64_t(kFrames - i) * 1000000 / 44100;
          armed_ = false;
          break;
        }
    }
  }

  pa_simple* simple_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false}, armed_{false};
  std::atomic<int64_t> reachedAt_{0};
};

// A column of screen pixels through the middle of a window.
class ScreenColumn {
 public:
  bool Open(uint32_t window) {
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) {
      std::fprintf(stderr, "tone_delay: no X display\n");
      return false;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    xcb_translate_coordinates_reply_t* origin =
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
    if (!geometry || !origin) {
      std::fprintf(stderr, "tone_delay: no window %u\n", window);
      return false;
    }
    x_ = int16_t(origin->dst_x + geometry->width / 2);
    y_ = origin->dst_y;
    height_ = geometry->height;
    std::free(geometry);
    std::free(origin);
    return true;
  }
  ~ScreenColumn() {
    if (c_) xcb_disconnect(c_);
  }
  std::vector<uint8_t> Read() {
    std::vector<uint8_t> pixels;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, x_, y_, 1, height_, ~0u), nullptr);
    if (!image) return pixels;
    const uint8_t* data = xcb_get_image_data(image);
    pixels.assign(data, data + xcb_get_image_data_length(image));
    std::free(image);
    return pixels;
  }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  int16_t x_ = 0, y_ = 0;
  uint16_t height_ = 0;
};

// Reads a recorder's output as it comes and notes when it first turns loud
// after being armed.
class LoudInput {
 public:
  void Start() {
    thread_ = std::thread([this] {
      std::vector<int16_t> buffer(4096);
      while (true) {
        const ssize_t n = ::read(0, buffer.data(), buffer.size() * 2);
        if (n <= 0) break;
        const int64_t now = NowUs();
        if (!armed_) continue;
        for (ssize_t i = 0; i < n / 2; ++i)
          if (std::abs(int(buffer[size_t(i)])) > 1000) {
            loudAt_ = now;
            armed_ = false;
            break;
          }
      }
      ended_ = true;
    });
    thread_.detach();
  }
  void Arm() {
    loudAt_ = 0;
    armed_ = true;
  }
  int64_t LoudAt() const { return loudAt_; }
  bool Ended() const { return ended_; }

 private:
  std::thread thread_;
  std::atomic<bool> armed_{false}, ended_{false};
  std::atomic<int64_t> loudAt_{0};
};

// Starts the tone `count` times, each after some silence, and times what
// follows each start. Returns "median_ms M worst_ms W onsets N".
class Onsets {
 public:
  Onsets(ScreenColumn& screen, LoudInput& input, Player& player, MonitorReference& reference, bool onScreen)
      : screen_(screen), input_(input), player_(player), reference_(reference), onScreen_(onScreen) {}

  std::string Time(int count, bool& missed) {
    // Silence between the tones long enough for the meter to fall back, and
    // a start anywhere within a block.
    std::uniform_int_distribution<int> gap(700, 733);
    std::vector<double> delays;
    for (int n = 0; n < count; ++n) {
      SleepMs(gap(random_));
      const std::vector<uint8_t> quiet = onScreen_ ? screen_.Read() : std::vector<uint8_t>();
      if (!onScreen_) input_.Arm();
      reference_.Arm();
      player_.StartTone();
      const int64_t asked = NowUs();
      int64_t seen = 0, start = 0;
      while (NowUs() - asked < 5000000) {
        if (!seen) {
          if (onScreen_) {
            const std::vector<uint8_t> now = screen_.Read();
            if (!now.empty() && now != quiet) seen = NowUs();
          } else {
            seen = input_.LoudAt();
            if (input_.Ended()) break;
          }
        }
        if (!start) start = reference_.ReachedAt();
        if (seen && start) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      if (seen && start) {
        delays.push_back(double(seen - start) / 1000.0);
        std::printf("onset %d: %.1f ms\n", n + 1, delays.back());
      } else {
        missed = true;
        std::printf("onset %d: %s within 5 s\n", n + 1, start ? "not seen" : "not heard on the monitor");
      }
      std::fflush(stdout);
      SleepMs(250);
      player_.StopTone();
    }
    if (delays.empty()) return "median_ms - worst_ms - onsets 0";
    std::sort(delays.begin(), delays.end());
    const size_t k = delays.size();
    const double median = k % 2 ? delays[k / 2] : (delays[k / 2 - 1] + delays[k / 2]) / 2;
    char line[96];
    std::snprintf(line, sizeof line, "median_ms %.1f worst_ms %.1f onsets %zu", median, delays.back(), k);
    return line;
  }

 private:
  ScreenColumn& screen_;
  LoudInput& input_;
  Player& player_;
  MonitorReference& reference_;
  bool onScreen_;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<uint32_t> window;
  bool fromStdin = false;
  std::string sink = "voxa_sink";
  int onsets = 10;
  double amplitude = 0.5;
  int againAfter = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--window") window = uint32_t(std::strtoul(next().c_str(), nullptr, 0));
    else if (a == "--stdin") fromStdin = true;
    else if (a == "--sink") sink = next();
    else if (a == "--onsets") onsets = std::atoi(next().c_str());
    else if (a == "--amplitude") amplitude = std::atof(next().c_str());
    else if (a == "--again-after") againAfter = std::atoi(next().c_str());
    else {
      std::fprintf(stderr, "usage: tone_delay --window ID | --stdin [--sink NAME] [--onsets N] [--amplitude A] [--again-after S]\n");
      return 2;
    }
  }
  if (!window == !fromStdin || onsets < 1) {
    std::fprintf(stderr, "tone_delay: give --window ID or --stdin\n");
    return 2;
  }

  ScreenColumn screen;
  LoudInput input;
  if (window && !screen.Open(*window)) return 2;
  if (fromStdin) input.Start();
  Player player;
  if (!player.Open(sink, amplitude)) return 2;
  MonitorReference reference;
  if (!reference.Open(sink)) return 2;

  SleepMs(500);
  Onsets timing{screen, input, player, reference, window.has_value()};
  bool missed = false;
  const std::string first = timing.Time(onsets, missed);
  if (againAfter <= 0) {
    std::printf("%s\n", first.c_str());
  } else {
    std::printf("start: %s\n", first.c_str());
    std::fflush(stdout);
    SleepMs(againAfter * 1000);
    const std::string second = timing.Time(onsets, missed);
    std::printf("after %d s: %s\n", againAfter, second.c_str());
  }
  return missed ? 1 : 0;
}
