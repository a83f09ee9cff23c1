#pragma once
// The voice box: three columns of segments drawn into the 200 x 290 frame,
// then copied, scaled, onto the display bitmap at the meter's place. Every
// block redraws only the segments whose colour changed and shows only the
// rectangles around them (one per half column) on the display, unless
// something else drew over either. While the frame shows one to one, the
// changed segments go straight onto the display and the frame catches up
// when it is next needed.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/audio/levels.h"
#include "core/base/bitmap32.h"
#include "core/platform/window_system.h"
#include "core/settings/meter_settings.h"

namespace voxa {

// Draws one column of the voice box for `level` at column `x` of `frame`.
void DrawColumn(Bitmap32& frame, const MeterSettings& settings, int32_t level, int32_t x);

// The source pixels and weights (summing to 1 << 14) that make each
// destination pixel along one axis of a linear-filter resampling.
struct StretchTaps {
  std::vector<int> index;
  std::vector<int> weight;
  std::vector<int> start;  // per destination pixel, into index/weight; one extra at the end
};

// A column's segments' colours, by segment from its base: 51 plain
// segments, or 11 blended ones each mirrored below the base row.
using SegmentColours = std::array<uint32_t, 51>;

// The working memory of a scaled copy, kept between blocks.
struct StretchScratch {
  StretchTaps columns, rows;
  std::vector<double> raw;
  std::vector<int32_t> across, sum;
};

class MeterDrawing {
 public:
  // Draws the centre, left and right columns for these levels, in that
  // order, into `frame`, and shows onto `display` (whose window shows it
  // `displayWidth` x `displayHeight`) what changed. Returns the display
  // areas that changed; valid until the next call.
  const std::vector<Rect>& Draw(const DisplayLevels& levels, const MeterSettings& settings, Bitmap32& frame,
                                Bitmap32& display, int displayWidth, int displayHeight);
  // Shows the whole frame onto the display at the meter's place, as after
  // a new picture. Returns the display areas that changed.
  const std::vector<Rect>& ShowFrame(const MeterSettings& settings, Bitmap32& frame, Bitmap32& display,
                                     int displayWidth, int displayHeight);
  // While the meter shows one to one, Draw fills the changed segments on the
  // display only; this brings `frame` up to date with them.
  void UpdateFrame(Bitmap32& frame);

 private:
  struct ShownMeter {
    int32_t meterSize, percent, hpos, vpos;
    int displayWidth, displayHeight;
    uint64_t displayGeneration;
    bool operator==(const ShownMeter&) const = default;
  };
  struct FrameStyle {
    bool blend, blocks;
    uint32_t baseColor, topColor;
    bool operator==(const FrameStyle&) const = default;
  };

  void ShowFrameArea(const Rect& area, const MeterSettings& settings, const Bitmap32& frame, Bitmap32& display,
                     int displayWidth, int displayHeight);

  // The frame's generation right after the last drawing: while it is still
  // that, nobody else has written to the frame, every segment is still one
  // flat colour, and a segment that already holds its colour needs no fill.
  uint64_t frameDrawn_ = ~uint64_t(0);
  // Each column's segments' colours as last filled (valid with frameDrawn_).
  std::array<SegmentColours, 3> segmentColours_{};
  // Whether segments were filled on the display only since the frame was
  // last brought up to date.
  bool frameBehind_ = false;
  StretchScratch scratch_;
  // The columns' levels as last drawn into the frame (centre, left, right).
  std::optional<std::array<int32_t, 3>> drawnLevels_;
  // The display areas that changed; cleared, never freed, so a block
  // allocates nothing here.
  std::vector<Rect> displayChanged_;
  std::optional<ShownMeter> shown_;
  std::optional<FrameStyle> frameStyle_;
};

}  // namespace voxa
