// The scripted platform the core's tests run on: blocks come back in queue
// order, a stop hands them back only in a later turn, and every request is
// recorded as the tests read it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/base/bitmap32.h"
#include "core/base/text.h"
#include "core/platform/scripted_user_interface.h"
#include "core/platform/scripted_wave_input.h"
#include "core/platform/scripted_window_system.h"

namespace voxa {
namespace {

// The callbacks are kept as they arrive, so a test reads their order straight from the vectors.
// Blocks are stored as pointers and compared with the addresses of the test's own locals, which
// have to stay in scope for the checks.
struct Recorder : WaveReceiver {
  std::vector<std::pair<WaveDevice, WaveBlock*>> blocks;
  std::vector<int> numbers;
  void BlockDone(WaveDevice device, WaveBlock* block) override { blocks.emplace_back(device, block); }
  void DeviceNumberChanged(WaveDevice, int number) override { numbers.push_back(number); }
};

TEST(ScriptedWaveInput, HandsBlocksBackInQueueOrderAndStoppedOnesLater) {
  ScriptedWaveInput wave;
  wave.devices = {u"Mic"};
  Recorder receiver;
  WaveDevice device = 0;
  ASSERT_EQ(wave.Open(0, WaveFormat{}, receiver, device), WaveResult::Ok);
  WaveBlock a, b, c;
  ASSERT_EQ(wave.Queue(device, a), QueueResult::Queued);
  ASSERT_EQ(wave.Queue(device, b), QueueResult::Queued);
  ASSERT_EQ(wave.Queue(device, c), QueueResult::Queued);
  // Fill completes the oldest queued block and leaves b and c waiting. Samples go out as 16-bit
  // little-endian: -32768 is 0x8000 and becomes 00 80, and 7 puts 07 into the third byte.
  ASSERT_TRUE(wave.Fill({-32768, 7}));
  ASSERT_EQ(receiver.blocks.size(), 1u);
  EXPECT_EQ(receiver.blocks[0].second, &a);
  EXPECT_EQ(a.data[0], 0x00);
  EXPECT_EQ(a.data[1], 0x80);
  EXPECT_EQ(a.data[2], 7);

  ASSERT_EQ(wave.Stop(device), WaveResult::Ok);
  EXPECT_EQ(receiver.blocks.size(), 1u) << "a stop hands blocks back only in a later turn";
  // The later turn is played by hand: b and c, which Fill did not reach, come back in the order
  // they were queued.
  wave.DeliverStopped();
  ASSERT_EQ(receiver.blocks.size(), 3u);
  EXPECT_EQ(receiver.blocks[1].second, &b);
  EXPECT_EQ(receiver.blocks[2].second, &c);
  wave.Renumber(2);
  EXPECT_EQ(receiver.numbers, std::vector<int>{2});
}

TEST(ScriptedWaveInput, FailsTheQueueAskedFor) {
  ScriptedWaveInput wave;
  wave.devices = {u"Mic"};
  Recorder receiver;
  WaveDevice device = 0;
  wave.Open(0, WaveFormat{}, receiver, device);
  // Queue calls count from 1, so a still goes through and b gets the scripted result.
  wave.failQueueAt = 2;
  wave.queueResult = QueueResult::NotHandedOver;
  WaveBlock a, b;
  EXPECT_EQ(wave.Queue(device, a), QueueResult::Queued);
  EXPECT_EQ(wave.Queue(device, b), QueueResult::NotHandedOver);
  // The refused block does not join the queue; a alone is counted.
  EXPECT_EQ(wave.Queued(), 1u);
}

TEST(ScriptedUserInterface, RecordsInOrderAndEndsWithoutEndingTheTest) {
  ScriptedUserInterface ui;
  ui.promptAnswers = {u"secret"};
  ui.MessageBox(u"Start error", u" Peak Level Meter Error");
  std::u16string answer;
  EXPECT_TRUE(ui.InputQuery(u"LOCK Settings", u"Enter password required to unlock", answer));
  EXPECT_EQ(answer, u"secret");
  // promptAnswers held one answer and the first prompt used it up. With none left, the prompt
  // returns false.
  EXPECT_FALSE(ui.InputQuery(u"Unlock Settings", u"Enter password to unlock", answer));
  // The end is recorded before ProcessEnded is thrown, so it can be read below as the fourth
  // event, after the message and the two prompts.
  EXPECT_THROW(ui.EndProcess(), ProcessEnded);
  ASSERT_EQ(ui.events.size(), 4u);
  EXPECT_EQ(ui.events[0], (ScriptedUserInterface::Event{ScriptedUserInterface::Event::Message,
                                                         u"Start error", u" Peak Level Meter Error", {}}));
  EXPECT_EQ(ui.events[3].kind, ScriptedUserInterface::Event::End);
  EXPECT_TRUE(ui.ended);
}

TEST(ScriptedWindowSystem, OtherWindowSearchSkipsOurOwn) {
  ScriptedWindowSystem windows;
  // The last argument marks the window as the program's own. Both windows share a title, so this
  // flag is what tells them apart in the second search.
  const WindowId ours = windows.Add(u"VOXA", {0, 0, 10, 10}, true);
  const WindowId theirs = windows.Add(u"VOXA", {5, 5, 20, 20});
  EXPECT_EQ(windows.FindWindow(u"VOXA"), ours);
  EXPECT_EQ(windows.FindOtherWindow(u"VOXA"), theirs);
  EXPECT_EQ(windows.OuterRect(theirs), (Rect{5, 5, 20, 20}));
  // Adding a window and reading its rectangle leave no entry here; the two searches do.
  EXPECT_EQ(windows.log, (std::vector<std::string>{"find VOXA", "find other VOXA"}));
}

// What a front end promises: the version moves on with every window that
// appears, goes or is renamed, and stays while nothing changes.
TEST(ScriptedWindowSystem, WindowListVersionMovesWithEveryChange) {
  ScriptedWindowSystem windows;
  uint64_t last = windows.WindowListVersion();
  EXPECT_EQ(windows.WindowListVersion(), last);
  const WindowId w = windows.Add(u"Mixer", {});
  for (const auto& change : std::vector<std::function<void()>>{
           [&] { windows.Rename(w, u"Mixer 2"); }, [&] { windows.Remove(w); }, [&] { windows.Add(u"", {}); }}) {
    // Each pass checks the change made before it: the first sees the Add above, the second the
    // rename, the third the removal. The untitled window added last is checked after the loop.
    EXPECT_NE(windows.WindowListVersion(), last);
    last = windows.WindowListVersion();
    change();
  }
  EXPECT_NE(windows.WindowListVersion(), last);
}

TEST(Text, Utf8RoundTripsAndMarksBrokenInput) {
  const std::u16string text = u"Gr\u00fc\u00dfe \U0001F3A4";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  // The literal is split because the hex escape would otherwise take the b as another digit. The
  // one broken byte becomes one U+FFFD and the text after it survives.
  EXPECT_EQ(FromUtf8("a\xff" "b"), u"a\uFFFDb");
  EXPECT_EQ(Trimmed(u"  -4 \t"), u"-4");
  EXPECT_TRUE(EqualsIgnoringAsciiCase(u"Graphic.BMP", u"graphic.bmp"));
}

TEST(Bitmap32, SizeFillAndGeneration) {
  Bitmap32 bitmap;
  bitmap.SetSize(3, 0);
  EXPECT_EQ(bitmap.Width(), 3);
  // One zero side is enough to make the bitmap empty, though the width is still reported as 3.
  EXPECT_TRUE(bitmap.Empty());
  bitmap.SetSize(3, 2);
  EXPECT_EQ(bitmap.Pixel(2, 1), 0xFF000000u);
  const uint64_t before = bitmap.Generation();
  // The arguments are edges (left, top, right, bottom), the right one excluded. Clipped to the 3 x
  // 2 bitmap, the call colours columns 0 and 1 of row 1, so (2, 1) and row 0 stay opaque black.
  bitmap.FillRect(-5, 1, 2, 9, 0xFFFF0000u);
  EXPECT_GT(bitmap.Generation(), before);
  EXPECT_EQ(bitmap.Pixel(0, 1), 0xFFFF0000u);
  EXPECT_EQ(bitmap.Pixel(2, 1), 0xFF000000u);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF000000u);
}

}  // namespace
}  // namespace voxa
