/*
 * Translates the core's block calls into header calls on the device-level input. Queue wraps a
 * block in a Carrier, prepares and adds its header, and leaves the carrier's address in
 * `block.frontEnd`. When the header comes back in an event, BlockOf finds the block, and TakeBack
 * reads the byte count and moves the carrier to the spares. Between Queue and TakeBack the block's
 * memory must stay in place, because the header points straight into it.
 */
#include "platform/wave_input_adapter.h"

#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core_bridge.h"

namespace {

// The header the device fills, with the block it stands for; the header
// comes first, so the header's address is the carrier's.
struct Carrier {
  WaveHeader header;
  voxa::WaveBlock* block;
};
// BlockOf casts a header's address to a Carrier, which the language allows only for a
// standard-layout type with the header first.
static_assert(std::is_standard_layout_v<Carrier>);

voxa::WaveResult ResultOf(int code) {
  switch (code) {
    case MMSYSERR_NOERROR: return voxa::WaveResult::Ok;
    case WAVERR_BADFORMAT: return voxa::WaveResult::BadFormat;
    case MMSYSERR_BADDEVICEID: return voxa::WaveResult::NoDevice;
    case MMSYSERR_ALLOCATED: return voxa::WaveResult::InUse;
    // Other codes lose their detail here: an invalid handle (5) and blocks still queued (33) both
    // become Failed.
    default: return voxa::WaveResult::Failed;
  }
}

WaveFormat FormatOf(const voxa::WaveFormat& format) {
  WaveFormat wave;
  wave.nChannels = format.channels;
  wave.nSamplesPerSec = format.samplesPerSecond;
  wave.wBitsPerSample = format.bitsPerSample;
  // For 16-bit stereo this is 2 * 16 / 8 = 4 bytes a frame, and at 44100 frames a second the next
  // line gives 176400.
  wave.nBlockAlign = uint16_t(format.channels * format.bitsPerSample / 8);
  wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
  return wave;
}

}  // namespace

// A taken-back carrier waits here for the next block to queue: in steady
// running a block is taken back and queued again, allocating nothing.
struct WaveInputAdapter::Spares {
  std::vector<std::unique_ptr<Carrier>> carriers;
  std::unique_ptr<Carrier> Take(voxa::WaveBlock& block) {
    if (carriers.empty()) return std::make_unique<Carrier>(Carrier{{}, &block});
    // A reused carrier is overwritten whole, so flags and byte count from its last trip do not
    // carry over.
    std::unique_ptr<Carrier> carrier = std::move(carriers.back());
    carriers.pop_back();
    *carrier = Carrier{{}, &block};
    return carrier;
  }
};

WaveInputAdapter::WaveInputAdapter(::WaveIn& (*input)(), QObject* (*window)())
    : input_(input), window_(window), spares_(std::make_unique<Spares>()) {}

// Defined here, where Spares is complete, as its unique_ptr needs to delete it.
WaveInputAdapter::~WaveInputAdapter() = default;

voxa::WaveBlock* WaveInputAdapter::BlockOf(WaveHeader* header) {
  // Valid only for a header that Queue placed inside a Carrier.
  return reinterpret_cast<Carrier*>(header)->block;
}

bool WaveInputAdapter::WaitForServer(int timeoutMs) { return input_().WaitForServer(timeoutMs); }

std::vector<std::u16string> WaveInputAdapter::DeviceNames() {
  ::WaveIn& input = input_();
  std::vector<std::u16string> names;
  const unsigned count = input.GetNumDevs();
  for (unsigned id = 0; id < count; ++id) names.push_back(U(input.GetDevName(id)));
  return names;
}

voxa::WaveResult WaveInputAdapter::CheckFormat(unsigned device, const voxa::WaveFormat& format) {
  return ResultOf(input_().Query(device, FormatOf(format)));
}

voxa::WaveResult WaveInputAdapter::Open(unsigned device, const voxa::WaveFormat& format,
                                        voxa::WaveReceiver&, voxa::WaveDevice& opened) {
  // The main window receives the device's events and hands them to the core.
  WaveHandle handle = 0;
  const voxa::WaveResult result = ResultOf(input_().Open(handle, device, FormatOf(format), window_()));
  // On failure `opened` keeps its old value.
  if (result == voxa::WaveResult::Ok) opened = handle;
  return result;
}

voxa::QueueResult WaveInputAdapter::Queue(voxa::WaveDevice device, voxa::WaveBlock& block) {
  std::unique_ptr<Carrier> carrier = spares_->Take(block);
  carrier->header.lpData = block.data.data();
  carrier->header.dwBufferLength = voxa::kBlockBytes;
  voxa::QueueResult result = voxa::QueueResult::Queued;
  if (input_().PrepareHeader(device, &carrier->header) != MMSYSERR_NOERROR)
    result = voxa::QueueResult::NotReadied;
  else if (input_().AddBuffer(device, &carrier->header) != MMSYSERR_NOERROR)
    result = voxa::QueueResult::NotHandedOver;
  // A refused carrier goes back to the spares, and `block.frontEnd` is not touched.
  if (result != voxa::QueueResult::Queued) {
    spares_->carriers.push_back(std::move(carrier));
    return result;
  }
  // The device now holds the header's address, so the carrier leaves the unique_ptr and lives on
  // through `frontEnd` until TakeBack.
  block.frontEnd = reinterpret_cast<uintptr_t>(carrier.release());
  return result;
}

voxa::WaveResult WaveInputAdapter::TakeBack(voxa::WaveDevice device, voxa::WaveBlock& block) {
  // The block must have been queued successfully and not yet taken back, since a `frontEnd` of 0
  // would be dereferenced.
  auto* carrier = reinterpret_cast<Carrier*>(block.frontEnd);
  block.bytesRecorded = carrier->header.dwBytesRecorded;
  const voxa::WaveResult result = ResultOf(input_().UnprepareHeader(device, &carrier->header));
  // On failure the carrier stays with the block, so the call can be repeated.
  if (result != voxa::WaveResult::Ok) return result;
  spares_->carriers.emplace_back(carrier);
  block.frontEnd = 0;
  return result;
}

voxa::WaveResult WaveInputAdapter::Start(voxa::WaveDevice device) { return ResultOf(input_().Start(device)); }

// Reset returns the queued blocks by event, and each still needs its TakeBack.
voxa::WaveResult WaveInputAdapter::Stop(voxa::WaveDevice device) { return ResultOf(input_().Reset(device)); }

voxa::WaveResult WaveInputAdapter::Close(voxa::WaveDevice device) { return ResultOf(input_().Close(device)); }
