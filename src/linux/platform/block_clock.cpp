#include "platform/block_clock.h"

#include <algorithm>

namespace {
// How long after a block should be complete it is looked at: long enough for
// the chunk completing it to have come. It grows by a step at every look
// that comes too early and eases off slowly while looks find their block.
constexpr int64_t kMinMarginUs = 1000;
constexpr int64_t kMaxMarginUs = 12000;
constexpr int64_t kMarginGrowthUs = 1000;
constexpr int64_t kMarginEaseUs = 20;
// How much earlier each block's look is timed than the clock's count says,
// so that a clock that runs late (a source a little faster than this
// machine, a chunk that came late and set the count back) meets an early
// look, which sets it right, within a second or two; about one look in
// fifty then comes early, at the cost of one more wake-up.
constexpr int64_t kEaseEarlierUs = 50;
// Chunks per block, in sixteenths: above the first the server sends chunks
// and blocks are looked at; below the second it sends bursts, which are
// watched for. The gap keeps a server near the line from switching each block.
constexpr int kChunkingAbove16 = 32;
constexpr int kBurstsBelow16 = 24;
}  // namespace

void BlockClock::Restart() {
  due_ = 0;
  anchored_ = false;
  chunksSinceBlock_ = 0;
}

void BlockClock::Took(int64_t now, uint64_t total, uint32_t missing, int completed, int chunks) {
  const bool timed = due_ != 0;
  chunksSinceBlock_ += chunks;
  if (completed <= 0) {
    if (timed) {
      margin_ = std::min(kMaxMarginUs, margin_ + kMarginGrowthUs);
      due_ = 0;
    }
    return;
  }

  const int sample16 = chunksSinceBlock_ * 16 / completed;
  chunksSinceBlock_ = 0;
  chunksPerBlock16_ = chunksPerBlock16_ == 0 ? sample16 : chunksPerBlock16_ + (sample16 - chunksPerBlock16_) / 8;
  if (bursts_ && chunksPerBlock16_ > kChunkingAbove16) bursts_ = false;
  if (!bursts_ && chunksPerBlock16_ < kBurstsBelow16) bursts_ = true;

  // When the data in hand was complete: just now when it came while
  // watched; after a look, when the clock's count says, unless the data
  // shows that it came earlier than that.
  int64_t complete = now;
  if (timed && anchored_) {
    complete = std::min(now, anchorTime_ + Duration(total - anchorBytes_) - kEaseEarlierUs);
    margin_ = std::max(kMinMarginUs, margin_ - kMarginEaseUs);
  }
  anchored_ = true;
  anchorTime_ = complete;
  anchorBytes_ = total;
  due_ = bursts_ ? 0 : std::max(now + 1, complete + Duration(missing) + margin_);
}
