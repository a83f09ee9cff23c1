#pragma once
// When the wave input looks at a record stream next. The meter wants one
// wake-up per block, soon after the sound that completes the block has
// arrived, whatever way the sound server sends it:
// - in many small chunks (PulseAudio hands a stream each chunk its source
//   renders, several a block): the stream is left alone while a block
//   records and looked at once, when the block should be complete, plus a
//   margin that learns how late the chunk completing it comes;
// - a block or more at once (pipewire-pulse sends one packet per fragment,
//   on the graph's own beat): every packet completes a block, so the stream
//   is watched and each packet handled as it arrives.
// A look that comes too early watches the stream until the block is
// complete. Times are in microseconds of the monotonic clock.
//
// The next look is timed from when the data in hand was complete, not from
// the look itself: a look comes a margin after its block, and timing the
// next one from the look would add that margin to every block. While the
// server's beat is steady the clock keeps its own count of time and bytes
// (anchored at a watched arrival, corrected whenever the data in hand shows
// that it runs late, and eased a little earlier every block so that a source
// a little faster than this machine's clock is caught up with).

#include <cstdint>

class BlockClock {
 public:
  static constexpr int64_t kBytesPerSecond = 176400;
  static constexpr uint32_t kBlockBytes = 5808;

  // The stream (re)starts or stops: what was learnt of its beat no longer
  // holds. Watches until the first block is complete.
  void Restart();

  // The stream was looked at (at its due time) or, while watched, its data
  // came, at `now`: `total` is every byte taken since the stream started
  // (dropped ones too), `missing` what the block now being filled still
  // lacks, `completed` how many blocks the data taken completed, `chunks`
  // how many pieces the server sent it in. A look that completed no block
  // came too early.
  void Took(int64_t now, uint64_t total, uint32_t missing, int completed, int chunks);

  // When to look next; 0: watch the stream, handling data as it comes.
  int64_t Due() const { return due_; }
  bool Watching() const { return due_ == 0; }
  // Whether the server sends a block or more at once (the stream is watched).
  bool Bursts() const { return bursts_; }
  int64_t Margin() const { return margin_; }

 private:
  static int64_t Duration(uint64_t bytes) { return int64_t(bytes * 1000000 / kBytesPerSecond); }

  int64_t due_ = 0;
  int64_t margin_ = 3000;
  bool anchored_ = false;
  int64_t anchorTime_ = 0;   // when the stream's data up to anchorBytes_ was complete
  uint64_t anchorBytes_ = 0;
  // Chunks per completed block, in sixteenths, averaged over the last blocks.
  int chunksPerBlock16_ = 0;
  int chunksSinceBlock_ = 0;
  bool bursts_ = true;
};
