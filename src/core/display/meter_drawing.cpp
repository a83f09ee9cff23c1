#include "core/display/meter_drawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/display/picture_geometry.h"

namespace voxa {

namespace {

constexpr int kColumnWidth = 36;
constexpr int kBaseRow = 150;
constexpr uint32_t kDark = 0x111111;
// The display draws every pixel opaque whatever its alpha byte says; keeping
// the byte at 0xFF keeps the pixels valid for the front ends' images.
constexpr uint32_t kOpaque = 0xFF000000u;

// The changed part of a column: above its base row, and from it down.
using ColumnChange = Rect[2];

Rect Intersection(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// Where the meter lies on the display (see Place).
struct Placement {
  int64_t x = 0, y = 0, w = 0, h = 0;                // the meter on the display
  int64_t left = 0, top = 0, right = 0, bottom = 0;  // the part of it in the display bitmap
  bool plain = false;                                // shown one to one
  std::optional<Rect> PlainArea(const Rect& area) const;
};

// The meter's rectangle on the display (x, y, w, h; it may reach far
// outside int range) and the part of it inside the display bitmap; none
// when nothing of the meter shows.
std::optional<Placement> Place(const MeterSettings& settings, const Bitmap32& frame, const Bitmap32& target,
                                int displayWidth, int displayHeight) {
  const int64_t meterSize = settings.MeterSize;
  // Only a hand-edited settings file holds a size of 0 or below: no meter.
  if (meterSize <= 0 || frame.Width() != kFrameWidth || frame.Height() != kFrameHeight || frame.Empty()) return {};
  if (target.Empty()) return {};
  const int64_t percent = settings.WindowSizePercent;
  const double ratio = 100.0 / double(meterSize);
  Placement at;
  at.w = int64_t(double(kFrameWidth * percent / 100) / ratio);
  at.h = int64_t(double(kFrameHeight * percent / 100) / ratio);
  if (at.w <= 0 || at.h <= 0) return {};
  at.x = int64_t(settings.Hpos) * percent / 100 + (displayWidth - at.w) / 2;
  at.y = (displayHeight - at.h) / 2 - int64_t(settings.Vpos) * percent / 100;
  // Clip in 64 bits first: a huge meter must not overflow the ints of a Rect.
  at.left = std::max<int64_t>(at.x, 0);
  at.top = std::max<int64_t>(at.y, 0);
  at.right = std::min<int64_t>(at.x + at.w, target.Width());
  at.bottom = std::min<int64_t>(at.y + at.h, target.Height());
  if (at.left >= at.right || at.top >= at.bottom) return {};
  at.plain = at.w == kFrameWidth && at.h == kFrameHeight;
  return at;
}

// The display pixels that frame area `area` covers when shown one to one.
std::optional<Rect> Placement::PlainArea(const Rect& area) const {
  const int64_t cx1 = std::max<int64_t>(x + area.left, left), cx2 = std::min<int64_t>(x + area.right, right);
  const int64_t cy1 = std::max<int64_t>(y + area.top, top), cy2 = std::min<int64_t>(y + area.bottom, bottom);
  if (cx1 >= cx2 || cy1 >= cy2) return {};
  return Rect{int(cx1), int(cy1), int(cx2), int(cy2)};
}

// A frame shown one to one on `display`, placed `at`.
struct Mirror {
  Bitmap32& display;
  const Placement& at;
};

// Fills a segment; with `changed`, also widens the rectangle of its half of
// the column (above the base row, or from it down) to take the segment in.
// With `mirror`, the segment is filled on the display instead of the frame.
void Fill(Bitmap32& frame, int x1, int y1, int x2, int y2, uint32_t colour, ColumnChange* changed,
          const Mirror* mirror) {
  const Rect area = Intersection({x1, y1, x2, y2}, {0, 0, frame.Width(), frame.Height()});
  if (area.Empty() || frame.Empty()) return;
  if (!mirror) {
    frame.FillRect(x1, y1, x2, y2, colour);
  } else if (const std::optional<Rect> shown = mirror->at.PlainArea(area)) {
    mirror->display.FillRect(shown->left, shown->top, shown->right, shown->bottom, colour);
  }
  if (!changed) return;
  Rect& half = (*changed)[y1 < kBaseRow ? 0 : 1];
  half = half.Empty() ? area
                      : Rect{std::min(half.left, area.left), std::min(half.top, area.top),
                             std::max(half.right, area.right), std::max(half.bottom, area.bottom)};
}

int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return int(c & 0xFF); }

uint32_t Rgb(int r, int g, int b) {
  return (uint32_t(std::clamp(r, 0, 255)) << 16) | (uint32_t(std::clamp(g, 0, 255)) << 8) |
         uint32_t(std::clamp(b, 0, 255));
}

constexpr int kWeightBits = 14;

// Destination pixels [from, to) of a destination `dstLength` long that
// begins at `dstStart`, resampled from a source `srcLength` long, into
// `taps`. Shrinking widens the triangle so that every source pixel counts.
void AxisTaps(int srcLength, int64_t dstLength, int64_t dstStart, int from, int to, StretchTaps& taps,
              std::vector<double>& raw) {
  taps.index.clear();
  taps.weight.clear();
  taps.start.clear();
  const double scale = double(dstLength) / double(srcLength);
  const double stretch = scale < 1 ? scale : 1.0;  // triangle slope per source pixel
  const double radius = 1.0 / stretch;
  for (int d = from; d < to; ++d) {
    taps.start.push_back(int(taps.index.size()));
    const double centre = (double(d - dstStart) + 0.5) / scale - 0.5;
    const int first = int(std::ceil(centre - radius));
    const int last = int(std::floor(centre + radius));
    raw.clear();
    double total = 0;
    const int begin = int(taps.index.size());
    for (int i = first; i <= last; ++i) {
      const double w = 1.0 - std::abs(double(i) - centre) * stretch;
      if (w <= 0) continue;
      taps.index.push_back(std::clamp(i, 0, srcLength - 1));
      raw.push_back(w);
      total += w;
    }
    if (raw.empty()) {  // cannot happen with a positive radius; stay safe anyway
      taps.index.push_back(std::clamp(int(std::lround(centre)), 0, srcLength - 1));
      raw.push_back(1.0);
      total = 1.0;
    }
    int sum = 0;
    size_t largest = 0;
    for (size_t k = 0; k < raw.size(); ++k) {
      const int w = int(std::lround(raw[k] / total * (1 << kWeightBits)));
      taps.weight.push_back(w);
      sum += w;
      if (raw[k] > raw[largest]) largest = k;
    }
    taps.weight[begin + largest] += (1 << kWeightBits) - sum;
  }
  taps.start.push_back(int(taps.index.size()));
}

// Copies `frame` stretched onto the w x h rectangle at (x, y) of `target`,
// drawing only the part of it inside `clip`. The rectangle may reach far
// outside int range; the work is bounded by the clip. `scratch` keeps its
// memory from one call to the next, so a block allocates nothing here once
// the largest area has been drawn.
void StretchFrame(const Bitmap32& frame, Bitmap32& target, int64_t x, int64_t y, int64_t w, int64_t h,
                  const Rect& clip, StretchScratch& scratch) {
  StretchTaps& columns = scratch.columns;
  StretchTaps& rows = scratch.rows;
  AxisTaps(kFrameWidth, w, x, clip.left, clip.right, columns, scratch.raw);
  AxisTaps(kFrameHeight, h, y, clip.top, clip.bottom, rows, scratch.raw);
  const int width = clip.Width();
  // Only the source rows that the clip's rows reach are resampled across.
  const auto [firstRow, lastRow] = std::minmax_element(rows.index.begin(), rows.index.end());
  const int rowFrom = *firstRow, rowTo = *lastRow + 1;
  // Horizontal pass over those source rows, kept with 8 bits of fraction.
  std::vector<int32_t>& across = scratch.across;
  across.resize(size_t(rowTo - rowFrom) * width * 3);
  for (int sy = rowFrom; sy < rowTo; ++sy) {
    const uint32_t* src = frame.Row(sy);
    int32_t* out = &across[size_t(sy - rowFrom) * width * 3];
    for (int dx = 0; dx < width; ++dx) {
      int32_t r = 0, g = 0, b = 0;
      for (int k = columns.start[dx]; k < columns.start[dx + 1]; ++k) {
        const uint32_t p = src[columns.index[k]];
        const int w = columns.weight[k];
        r += Red(p) * w;
        g += Green(p) * w;
        b += Blue(p) * w;
      }
      out[3 * dx] = r >> (kWeightBits - 8);
      out[3 * dx + 1] = g >> (kWeightBits - 8);
      out[3 * dx + 2] = b >> (kWeightBits - 8);
    }
  }
  // Vertical pass, a whole row at a time: 8.8 values times weights of
  // 1 << 14 that sum to 1 << 14 stay below 2^30.
  constexpr int kShift = kWeightBits + 8;
  constexpr int32_t kHalf = int32_t(1) << (kShift - 1);
  std::vector<int32_t>& sum = scratch.sum;
  sum.resize(size_t(width) * 3);
  for (int dy = 0; dy < clip.Height(); ++dy) {
    std::fill(sum.begin(), sum.end(), kHalf);
    int32_t* __restrict acc = sum.data();
    const size_t count = sum.size();
    for (int k = rows.start[dy]; k < rows.start[dy + 1]; ++k) {
      const int32_t* __restrict in = &across[size_t(rows.index[k] - rowFrom) * width * 3];
      const int32_t w = rows.weight[k];
      for (size_t i = 0; i < count; ++i) acc[i] += in[i] * w;
    }
    // Non-negative weights summing to one keep every value within 0..255.
    uint32_t* dst = target.Row(clip.top + dy) + clip.left;
    for (int dx = 0; dx < width; ++dx)
      dst[dx] = kOpaque | (uint32_t(acc[3 * dx] >> kShift) << 16) |
                (uint32_t(acc[3 * dx + 1] >> kShift) << 8) | uint32_t(acc[3 * dx + 2] >> kShift);
  }
}


// The frame rows [top, bottom) of segment `i` of a column, counted from its
// base: a plain segment is one band, a blended one a band above the base
// row and its mirror image below it.
struct SegmentRows {
  int count;
  int top[2], bottom[2];
};
constexpr int kPlainSegments = 51, kBlendedSegments = 11;
SegmentRows RowsOf(bool blend, int i) {
  if (blend) return {2, {kBaseRow - 10 - 12 * i, kBaseRow + 2 + 12 * i}, {kBaseRow - 12 * i, kBaseRow + 12 + 12 * i}};
  return {1, {kBaseRow - 10 * i, 0}, {kBaseRow + 10 - 10 * i, 0}};
}

// Draws one column; with `changed`, segments that already show their colour
// (as `colours` remembers them, by segment) are left alone and the others
// noted. Remembering spares a read of the frame, mostly out of the cache by
// the next block, for every segment of the column.
void DrawColumnSegments(Bitmap32& frame, const MeterSettings& settings, int32_t level, int32_t x,
                        ColumnChange* changed, SegmentColours* colours, const Mirror* mirror = nullptr) {
  // Whether segment `i` must be filled with `colour`; notes it as filled.
  const auto stale = [&](int i, uint32_t colour) {
    if (!colours) return true;
    uint32_t& shown = (*colours)[size_t(i)];
    if (changed && shown == colour) return false;
    shown = colour;
    return true;
  };
  const uint32_t base = settings.BaseColor;
  const uint32_t top = settings.TopColor;
  const bool on = level >= 5;
  if (settings.Blend) {
    const int dR = (Red(base) - Red(top)) / 22;
    const int dG = (Green(base) - Green(top)) / 22;
    const int dB = (Blue(base) - Blue(top)) / 22;
    for (int i = 0; i < kBlendedSegments; ++i) {
      // Red moves at half the rate of green and blue, so the top of the
      // column keeps its warmth.
      const uint32_t colour =
          kOpaque | (on && 12 * i <= level
                         ? Rgb(Red(base) - i * dR, Green(base) - 2 * i * dG, Blue(base) - 2 * i * dB)
                         : kDark);
      if (!stale(i, colour)) continue;
      const SegmentRows rows = RowsOf(true, i);
      for (int k = 0; k < rows.count; ++k)
        Fill(frame, x, rows.top[k], x + kColumnWidth, rows.bottom[k], colour, changed, mirror);
    }
  } else {
    for (int i = 0; i < kPlainSegments; ++i) {
      const uint32_t lit = i <= 43 ? base : top;
      const uint32_t colour = kOpaque | (on && 10 * i <= level ? lit : kDark);
      if (!stale(i, colour)) continue;
      const SegmentRows rows = RowsOf(false, i);
      Fill(frame, x, rows.top[0], x + kColumnWidth, rows.bottom[0], colour, changed, mirror);
    }
  }
}

constexpr int kColumnX[3] = {kFrameWidth / 2 - 20, kFrameWidth / 2 - 84, kFrameWidth / 2 + 44};

}  // namespace

void DrawColumn(Bitmap32& frame, const MeterSettings& settings, int32_t level, int32_t x) {
  DrawColumnSegments(frame, settings, level, x, nullptr, nullptr);
}

// Shows the part `area` of the frame (frame pixels) at the meter's place.
void MeterDrawing::ShowFrameArea(const Rect& area, const MeterSettings& settings, const Bitmap32& frame,
                                 Bitmap32& target, int displayWidth, int displayHeight) {
  const std::optional<Placement> placed = Place(settings, frame, target, displayWidth, displayHeight);
  if (!placed) return;
  const Placement& at = *placed;
  if (at.plain) {
    const std::optional<Rect> clip = at.PlainArea(area);
    if (!clip) return;
    for (int row = clip->top; row < clip->bottom; ++row) {
      const uint32_t* src = frame.Row(int(row - at.y)) + (clip->left - at.x);
      uint32_t* dst = target.Row(row) + clip->left;
      CopyRunOpaque(dst, src, size_t(clip->Width()));
    }
    displayChanged_.push_back(*clip);
    return;
  }
  // The destination pixels that the area reaches through the filter, whose
  // reach is one source pixel plus a destination pixel.
  const auto reach = [](int64_t from, int64_t to, int64_t origin, int64_t length, int source) {
    const int64_t first = origin + (std::max<int64_t>(from - 1, 0) * length) / source - 1;
    const int64_t last = origin + ((std::min<int64_t>(to + 1, source) * length + source - 1) / source) + 1;
    return std::pair{first, last};
  };
  const auto [ax1, ax2] = reach(area.left, area.right, at.x, at.w, kFrameWidth);
  const auto [ay1, ay2] = reach(area.top, area.bottom, at.y, at.h, kFrameHeight);
  const int64_t cx1 = std::max<int64_t>(ax1, at.left), cx2 = std::min<int64_t>(ax2, at.right);
  const int64_t cy1 = std::max<int64_t>(ay1, at.top), cy2 = std::min<int64_t>(ay2, at.bottom);
  if (cx1 >= cx2 || cy1 >= cy2) return;
  const Rect clip{int(cx1), int(cy1), int(cx2), int(cy2)};
  StretchFrame(frame, target, at.x, at.y, at.w, at.h, clip, scratch_);
  displayChanged_.push_back(clip);
}

void MeterDrawing::UpdateFrame(Bitmap32& frame) {
  if (!frameBehind_) return;
  frameBehind_ = false;
  // Only a frame that nobody else wrote to since holds the rest of the
  // drawing; any other is drawn again whole by the next Draw anyway.
  if (frame.Generation() != frameDrawn_ || !frameStyle_) return;
  const bool blend = frameStyle_->blend;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < (blend ? kBlendedSegments : kPlainSegments); ++i) {
      const SegmentRows rows = RowsOf(blend, i);
      const uint32_t colour = segmentColours_[c][size_t(i)];
      for (int k = 0; k < rows.count; ++k)
        frame.FillRect(kColumnX[c], rows.top[k], kColumnX[c] + kColumnWidth, rows.bottom[k], colour);
    }
  frameDrawn_ = frame.Generation();
}

const std::vector<Rect>& MeterDrawing::ShowFrame(const MeterSettings& settings, Bitmap32& frame,
                                                 Bitmap32& display, int displayWidth, int displayHeight) {
  UpdateFrame(frame);
  displayChanged_.clear();
  ShowFrameArea({0, 0, kFrameWidth, kFrameHeight}, settings, frame, display, displayWidth, displayHeight);
  return displayChanged_;
}

const std::vector<Rect>& MeterDrawing::Draw(const DisplayLevels& levels, const MeterSettings& settings,
                                            Bitmap32& frame, Bitmap32& display, int displayWidth,
                                            int displayHeight) {
  // Blended and plain segments lie on different rows, so after a switch the
  // rows of the old mode would stay until each segment changes state: the
  // frame starts again from black instead, as at start-up.
  const FrameStyle style{settings.Blend, settings.Blocks, settings.BaseColor, settings.TopColor};
  if (frameStyle_ && *frameStyle_ != style) {
    frameBehind_ = false;
    frame.FillRect(0, 0, frame.Width(), frame.Height(), kOpaque);
  }
  frameStyle_ = style;
  // Where and over what the last frame was shown: while all of it holds
  // and nobody has written to the display since, only what the drawing
  // changes in the frame needs showing: in silence nothing, in speech a few
  // segments.
  const auto current = [&] {
    return ShownMeter{settings.MeterSize, settings.WindowSizePercent, settings.Hpos, settings.Vpos,
                      displayWidth,       displayHeight,              display.Generation()};
  };
  const bool frameIntact = frame.Generation() == frameDrawn_;
  const bool changesOnly = frameIntact && shown_ && *shown_ == current();
  // While a frame shown one to one stays where it was shown, the changed
  // segments are filled straight onto the display, and only there: the frame
  // catches up (UpdateFrame) when it is next needed, when the meter is shown
  // any other way. A block then writes each changed pixel once, where a
  // fill of the frame and a copy to the display wrote it twice and read it
  // back in between, on rows that have mostly left the cache since the
  // block before.
  const std::optional<Placement> placed =
      changesOnly ? Place(settings, frame, display, displayWidth, displayHeight) : std::nullopt;
  const bool mirrored = placed && placed->plain;
  if (!mirrored) UpdateFrame(frame);
  std::optional<Mirror> mirror;
  if (mirrored) mirror.emplace(Mirror{display, *placed});
  // A column's changed segments lie next to each other, between its old
  // level and its new one, in each half of the column (a blended column
  // grows both up and down from its middle): each half shows as the one
  // rectangle around them, one copy instead of one per segment. The columns
  // and halves stay apart, as one rectangle around them all would send the
  // unchanged pixels between them to the screen too.
  ColumnChange changedColumns[3];
  const int32_t columnLevels[3] = {levels.mean / 3, levels.left / 3 - 20, levels.right / 3 - 20};
  for (int c = 0; c < 3; ++c) {
    // A column's segments follow from its level alone (the style is the
    // same while the frame is intact): an unchanged level in an intact
    // frame leaves every segment as it is, as with a steady tone.
    if (frameIntact && drawnLevels_ && (*drawnLevels_)[c] == columnLevels[c]) continue;
    DrawColumnSegments(frame, settings, columnLevels[c], kColumnX[c], frameIntact ? &changedColumns[c] : nullptr,
                       &segmentColours_[c], mirror ? &*mirror : nullptr);
  }
  drawnLevels_ = {columnLevels[0], columnLevels[1], columnLevels[2]};
  frameDrawn_ = frame.Generation();
  frameBehind_ = frameBehind_ || mirrored;
  displayChanged_.clear();
  if (!changesOnly) {
    ShowFrameArea({0, 0, kFrameWidth, kFrameHeight}, settings, frame, display, displayWidth, displayHeight);
  } else {
    for (const ColumnChange& column : changedColumns)
      for (const Rect& half : column) {
        if (half.Empty()) continue;
        if (!mirrored) {
          ShowFrameArea(half, settings, frame, display, displayWidth, displayHeight);
        } else if (const std::optional<Rect> area = placed->PlainArea(half)) {
          displayChanged_.push_back(*area);
        }
      }
  }
  shown_ = current();
  return displayChanged_;
}

}  // namespace voxa
