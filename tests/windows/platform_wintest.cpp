// The core's platform interfaces over Win32 under wine, held to what the
// core's scripted twins promise: blocks in queue order on the window's
// thread, stopped ones only in a later turn, windows by title without our
// own, only the changed area shown, failures as the core's values.
#include "windows/platform.h"

#include <gtest/gtest.h>

#include "windows/win32.h"
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "dialog_driver.h"
#include "windows/wide_text.h"

using namespace win;

namespace {

// Turns an absolute Linux path into the one wine programs use, relying on wine's Z: drive standing
// for the Linux root: /data/a.jpg becomes Z:\data\a.jpg.
std::wstring FromLinux(const char* path) {
  std::wstring p = L"Z:" + Widen(path);
  std::replace(p.begin(), p.end(), L'/', L'\\');
  return p;
}

// Largest sample magnitude among the bytes actually recorded. Each pair is joined low byte first
// and cast to int16_t to get its sign back: 0x00 0xC0 is 0xC000, or -16384, which counts as 16384.
// Widening to int before abs lets -32768 become 32768. An odd last byte is ignored, and an empty
// block gives 0.
int Peak(const voxa::WaveBlock& block) {
  int peak = 0;
  for (uint32_t i = 0; i + 1 < block.bytesRecorded; i += 2)
    peak = std::max(peak, std::abs(int(int16_t(block.data[i] | block.data[i + 1] << 8))));
  return peak;
}

// Notes each returned block with its peak and the thread it came on. While requeue is set it also
// queues the block again from inside the callback, which keeps a recording going with a fixed set
// of blocks; wave must then be set before the first block arrives.
struct Recorder : voxa::WaveReceiver {
  voxa::WaveInput* wave = nullptr;
  bool requeue = true;
  int failures = 0;
  std::vector<voxa::WaveBlock*> blocks;
  std::vector<int> peaks;
  std::vector<DWORD> threads;
  void BlockDone(voxa::WaveDevice device, voxa::WaveBlock* block) override {
    blocks.push_back(block);
    // Measured before the block is queued again, because from then on the device may write new
    // samples over it.
    peaks.push_back(Peak(*block));
    threads.push_back(GetCurrentThreadId());
    if (!requeue) return;
    // The block has to be taken back from its last trip before it can be queued for the next.
    // Failures are only counted here, and the test checks the count once the recording has run.
    if (wave->TakeBack(device, *block) != voxa::WaveResult::Ok) ++failures;
    if (wave->Queue(device, *block) != voxa::QueueResult::Queued) ++failures;
  }
  void DeviceNumberChanged(voxa::WaveDevice, int) override {}
};

// Runs the message loop until done() holds or ms milliseconds have passed. Blocks and timer ticks
// arrive as messages, so a plain sleep would never see them. done() is asked once more for the
// result, so it must give the same answer when called repeatedly.
bool RunFor(const std::function<bool()>& done, ULONGLONG ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  TopWindow::RunUntil([&] { return done() || GetTickCount64() > end; });
  return done();
}

}  // namespace

TEST(WaveInputAdapter, ListsTheDevicesAndRefusesAMissingOne) {
  TopWindow window(L"Voxa wave adapter");
  WaveInputAdapter wave(window.Handle());
  EXPECT_TRUE(wave.WaitForServer(0, u""));
  const auto names = wave.DeviceNames();
  EXPECT_NE(std::find(names.begin(), names.end(), u"Voxa Sine 440 Hz"), names.end());
  EXPECT_EQ(wave.CheckFormat(0, {}), voxa::WaveResult::Ok);
  // Well past the last valid number: with 3 devices the numbers are 0 to 2, and this asks for 8.
  const unsigned missing = unsigned(names.size()) + 5;
  EXPECT_EQ(wave.CheckFormat(missing, {}), voxa::WaveResult::NoDevice);
  Recorder receiver;
  voxa::WaveDevice device = 0;
  EXPECT_EQ(wave.Open(missing, {}, receiver, device), voxa::WaveResult::NoDevice);
  // A refused open must leave the caller's device at 0.
  EXPECT_EQ(device, 0u);
}

TEST(WaveInputAdapter, HandsBlocksBackInQueueOrderOnTheWindowsThreadAndStoppedOnesLater) {
  // The window needs a handler before the adapter exists, and the adapter needs the window's
  // handle. The pointer breaks the circle: it is null while the window is being created, so
  // messages sent then are left unhandled.
  WaveInputAdapter* adapter = nullptr;
  TopWindow window(L"Voxa wave adapter", [&](unsigned m, uintptr_t w, intptr_t l, intptr_t&) {
    return adapter && adapter->HandleMessage(m, w, l);
  });
  WaveInputAdapter wave(window.Handle());
  adapter = &wave;
  Recorder receiver;
  receiver.wave = &wave;
  voxa::WaveDevice device = 0;
  ASSERT_EQ(wave.Open(0, {}, receiver, device), voxa::WaveResult::Ok);
  voxa::WaveBlock a, b, c;
  for (voxa::WaveBlock* block : {&a, &b, &c})
    ASSERT_EQ(wave.Queue(device, *block), voxa::QueueResult::Queued);
  ASSERT_EQ(wave.Start(device), voxa::WaveResult::Ok);

  // At least thirty rounds of the three blocks. Only the last 30 blocks are measured below, so
  // what comes in while the recording starts up does not count.
  ASSERT_TRUE(RunFor([&] { return receiver.blocks.size() >= 90; }, 15000));
  EXPECT_EQ(receiver.failures, 0);
  // Two full rounds show both that the blocks come back in the order queued and that requeueing
  // from the callback keeps that order.
  EXPECT_EQ(std::vector<voxa::WaveBlock*>(receiver.blocks.begin(), receiver.blocks.begin() + 6),
            (std::vector<voxa::WaveBlock*>{&a, &b, &c, &a, &b, &c}));
  // The played tone of amplitude 16384, sampled to within half a step of
  // its crest, in full blocks on this thread.
  for (size_t i = receiver.blocks.size() - 30; i < receiver.blocks.size(); ++i) {
    EXPECT_EQ(receiver.blocks[i]->bytesRecorded, voxa::kBlockBytes);
    EXPECT_GE(receiver.peaks[i], 16376);
    EXPECT_LE(receiver.peaks[i], 16384);
    EXPECT_EQ(receiver.threads[i], GetCurrentThreadId());
  }

  // Must be off before the stop, or the callback would queue the stopped blocks again. It also
  // leaves taking them back to the test.
  receiver.requeue = false;
  const size_t before = receiver.blocks.size();
  // Every returned block was queued again at once, so the last three returned are the three now
  // queued, oldest first. With 90 returned, entries 87, 88 and 89 are a, b and c, and a is due
  // next.
  voxa::WaveBlock* next = receiver.blocks[before - 3];  // the oldest one queued
  ASSERT_EQ(wave.Stop(device), voxa::WaveResult::Ok);
  EXPECT_EQ(receiver.blocks.size(), before) << "a stop hands blocks back only in a later turn";
  // The stopped blocks are delivered only once messages are dispatched again, which this wait
  // does.
  ASSERT_TRUE(RunFor([&] { return receiver.blocks.size() >= before + 3; }, 5000));
  EXPECT_EQ(receiver.blocks[before], next);
  // The receiver no longer takes blocks back itself, so each is taken back here before the close;
  // its frontEnd must then be 0 again.
  for (voxa::WaveBlock* block : {&a, &b, &c}) {
    EXPECT_EQ(wave.TakeBack(device, *block), voxa::WaveResult::Ok);
    EXPECT_EQ(block->frontEnd, 0u);
  }
  EXPECT_EQ(wave.Close(device), voxa::WaveResult::Ok);
  // A message for a device that is gone reaches nobody.
  EXPECT_FALSE(wave.HandleMessage(kWimData, device, 0));
}

TEST(WaveInputAdapter, QueueingOnAClosedDeviceFailsAndKeepsNothing) {
  TopWindow window(L"Voxa wave adapter");
  WaveInputAdapter wave(window.Handle());
  Recorder receiver;
  voxa::WaveDevice device = 0;
  ASSERT_EQ(wave.Open(0, {}, receiver, device), voxa::WaveResult::Ok);
  ASSERT_EQ(wave.Close(device), voxa::WaveResult::Ok);
  voxa::WaveBlock block;
  // NotReadied rather than a later failure: the block is refused before it gets into any queue,
  // and its frontEnd stays 0, so there is nothing to take back.
  EXPECT_EQ(wave.Queue(device, block), voxa::QueueResult::NotReadied);
  EXPECT_EQ(block.frontEnd, 0u);
}

TEST(WindowSystemAdapter, FindsByTitleMeasuresAndMovesTheMainWindow) {
  TopWindow main(L"Voxa Adapter Main");
  WindowSystemAdapter windows(main);
  const voxa::WindowId ours = windows.FindWindow(u"Voxa Adapter Main");
  // A WindowId is the window handle's value as an integer, so the two can be compared directly.
  EXPECT_EQ(ours, voxa::WindowId(reinterpret_cast<uintptr_t>(main.Handle())));
  // The same title that FindWindow just matched must not be found here, because the only window
  // bearing it is our own.
  EXPECT_EQ(windows.FindOtherWindow(u"Voxa Adapter Main"), 0u);
  // The beginning of a title is not enough; the whole title has to match.
  EXPECT_EQ(windows.FindWindow(u"Voxa Adapter"), 0u);

  main.Show();
  windows.MoveMainWindow({123, 145});
  // Polled while messages are dispatched instead of read once, since the window may reach its new
  // place only after the call has returned.
  EXPECT_TRUE(RunFor([&] { return windows.MainWindowPosition() == voxa::Point{123, 145}; }, 5000));
  RECT r;
  GetWindowRect(main.Handle(), &r);
  EXPECT_EQ(windows.OuterRect(ours), (voxa::Rect{int(r.left), int(r.top), int(r.right), int(r.bottom)}));

  // Keeps the id of a window that is destroyed at the end of the inner block, to show that a stale
  // id gives no rectangle, just as 0 does.
  voxa::WindowId gone = 0;
  {
    TopWindow brief(L"Voxa Adapter Brief");
    gone = windows.FindWindow(u"Voxa Adapter Brief");
    EXPECT_NE(gone, 0u);
  }
  EXPECT_EQ(windows.OuterRect(gone), std::nullopt);
  EXPECT_EQ(windows.OuterRect(0), std::nullopt);
}

TEST(WindowSystemAdapter, ShowsTheWholeBitmapAtANewSizeThenOnlyTheChangedArea) {
  TopWindow main(L"Voxa Adapter Show");
  WindowSystemAdapter windows(main);
  voxa::Bitmap32 display(20, 10);
  display.FillRect(0, 0, 20, 10, 0xFFFF0000u);
  // Only one pixel is named as changed, but the surface does not yet have the bitmap's size, so
  // the whole bitmap must be copied. The far corner, column 19 of row 9, proves it.
  windows.ShowChangedArea(display, {0, 0, 1, 1});
  ASSERT_EQ(main.Surface().Width(), 20);
  ASSERT_EQ(main.Surface().Height(), 10);
  EXPECT_EQ(main.Surface().Row(9)[19], 0xFFFF0000u);

  display.FillRect(0, 0, 20, 10, 0xFF00FF00u);
  // The size is unchanged now, so only the named area may be copied. Right and bottom are
  // exclusive: {2, 3, 5, 4} covers columns 2 to 4 of row 3. The bitmap is green everywhere, so red
  // left in column 5 and in rows 2 and 4 shows that nothing else was copied.
  windows.ShowChangedArea(display, {2, 3, 5, 4});
  EXPECT_EQ(main.Surface().Row(3)[2], 0xFF00FF00u);
  EXPECT_EQ(main.Surface().Row(3)[4], 0xFF00FF00u);
  EXPECT_EQ(main.Surface().Row(3)[5], 0xFFFF0000u);
  EXPECT_EQ(main.Surface().Row(4)[2], 0xFFFF0000u);
  EXPECT_EQ(main.Surface().Row(2)[2], 0xFFFF0000u);
}

TEST(UserInterfaceAdapter, ShowsTheTextsAndReturnsThePromptsAnswer) {
  UserInterfaceAdapter ui;
  std::wstring caption, text;
  test::WithUser([&] { ui.MessageBox(u"Gr\u00fc\u00dfe", u" Peak Level Meter Error"); },
                 [&](HWND box) {
                   // Without a box both strings stay empty and the comparisons below fail, instead
                   // of the test reading from a null window.
                   if (!box) return;
                   caption = test::TextOf(box);
                   text = test::TextOf(GetDlgItem(box, 0xFFFF));
                   test::Press(box, IDOK);
                 });
  EXPECT_EQ(caption, L" Peak Level Meter Error");
  EXPECT_EQ(text, L"Gr\u00fc\u00dfe");

  // Goes in as the prompt's starting text and comes out as the answer.
  std::u16string value = u"old";
  bool answered = false;
  test::WithUser([&] { answered = ui.InputQuery(u"Unlock Settings", u"Enter password to unlock", value); },
                 [&](HWND dialog) {
                   if (!dialog) return;
                   auto entries = test::Children(dialog, L"Edit");
                   // Types only if the prompt has exactly one entry field; otherwise the value
                   // check below fails.
                   if (entries.size() == 1)
                     SendMessageW(entries[0], WM_SETTEXT, 0,
                                  reinterpret_cast<LPARAM>(L"p\u00e4ss"));
                   test::Press(dialog, IDOK);
                 });
  EXPECT_TRUE(answered);
  EXPECT_EQ(value, u"p\u00e4ss");
}

TEST(UserInterfaceAdapter, ShellFailuresTimersAndTheLoopsEnd) {
  UserInterfaceAdapter ui;
  EXPECT_EQ(ui.ShellOpen(u"C:\\no such folder\\Help\\index.html"), voxa::ShellResult::NotFound);
  EXPECT_EQ(ui.ShellExplore(u"C:\\no such folder"), voxa::ShellResult::NotFound);

  int ticks = 0;
  auto timer = ui.CreateTimer([&] { ++ticks; });
  EXPECT_FALSE(timer->Running());
  timer->Start(20);
  EXPECT_TRUE(timer->Running());
  // Three ticks rather than one, to show that the timer repeats. They need the message loop, which
  // RunFor runs.
  EXPECT_TRUE(RunFor([&] { return ticks >= 3; }, 5000));
  timer->Stop();
  EXPECT_FALSE(timer->Running());

  // Ends the program's loop by way of WM_QUIT. The queue is then emptied completely, so that the
  // quit message is found here and does not reach the message loops of later tests.
  ui.Terminate();
  MSG msg;
  bool quit = false;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
  EXPECT_TRUE(quit);
  EXPECT_EQ(ui.UserNumberFormat().minusSign, u'-');
}

// Gives each test a folder path of its own process, so runs side by side do not meet. SetUp only
// names the folder; a test that needs it creates it, and TearDown deletes whatever is there.
class FileSystemAdapterTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash, so the name can follow directly.
    dir_ = ToU16(temp) + u"voxa-adapter-" + ToU16(std::to_wstring(GetCurrentProcessId()));
  }
  void TearDown() override {
    // SHFileOperationW reads pFrom as a list of names closed by an extra null. With only the null
    // that c_str() supplies, it would read on past the end of the string.
    std::wstring from = FromU16(dir_) + L'\0' + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // No confirmation or error dialogs, which would leave the test waiting for a user.
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
  }
  std::u16string dir_;
  FileSystemAdapter files_;
};

TEST_F(FileSystemAdapterTest, ReadsWhatItWroteByteForByte) {
  // One call makes the whole chain, including dir_ itself.
  ASSERT_TRUE(files_.MakeFolders(dir_ + u"\\a\\b"));
  EXPECT_TRUE(files_.Exists(dir_ + u"\\a"));
  EXPECT_FALSE(files_.IsFile(dir_ + u"\\a"));
  const std::u16string path = dir_ + u"\\a\\b\\voxa.ini";
  // Old content that a failed read has to clear, so a caller cannot mistake it for the file's.
  std::string bytes = "stale";
  EXPECT_EQ(files_.ReadFile(path, bytes), voxa::FileRead::Missing);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(files_.ReadFile(dir_ + u"\\a", bytes), voxa::FileRead::Unreadable);

  // The settings file's encodings are the core's to read: the bytes come
  // as they are.
  for (const std::string& written :
       {std::string("[Setup]\r\nx=1\r\n"), std::string("\xFF\xFE[\0S\0]\0\xE4\0", 10),
        std::string("[S]\r\nx=B\xFChne\r\n")}) {
    // The first pass creates the file and the later ones overwrite it. The second text contains
    // zero bytes, so writing and reading must go by length and not stop at a zero.
    ASSERT_TRUE(files_.ReplaceFile(path, written));
    EXPECT_TRUE(files_.IsFile(path));
    EXPECT_EQ(files_.ReadFile(path, bytes), voxa::FileRead::Read);
    EXPECT_EQ(bytes, written);
  }

  const std::u16string copy = dir_ + u"\\copy.ini";
  EXPECT_TRUE(files_.CopyFile(path, copy));
  // Changing the original separates the two files: the copy must still hold the third text
  // afterwards, which also shows that the refused second copy did not touch it.
  ASSERT_TRUE(files_.ReplaceFile(path, "new"));
  EXPECT_FALSE(files_.CopyFile(path, copy)) << "an existing target is kept";
  EXPECT_EQ(files_.ReadFile(copy, bytes), voxa::FileRead::Read);
  EXPECT_EQ(bytes, "[S]\r\nx=B\xFChne\r\n");
  EXPECT_FALSE(files_.ReplaceFile(dir_ + u"\\a", "x")) << "a folder is never replaced";
}

// The system's ANSI code page (Windows-1252 under wine here, as on most
// Western Windows machines): what it holds comes back exactly, what it
// lacks is refused rather than written as a look-alike or a question mark.
TEST_F(FileSystemAdapterTest, TextInTheSystemsAnsiCodePage) {
  // The bytes expected below hold only in this code page, where 0x80 is the euro sign, so the test
  // stops here under any other.
  ASSERT_EQ(GetACP(), 1252u);
  EXPECT_EQ(files_.DecodeAnsi("B\xFChne \xE9 \x80"), u"B\u00fchne \u00e9 \u20ac");
  EXPECT_EQ(files_.EncodeAnsi(u"B\u00fchne \u00e9 \u20ac"), std::optional<std::string>("B\xFChne \xE9 \x80"));
  // Empty text is a success with no bytes, distinct from the nullopt of text that cannot be
  // encoded.
  EXPECT_EQ(files_.EncodeAnsi(u""), std::optional<std::string>(""));
  EXPECT_EQ(files_.EncodeAnsi(u"C:\\\u041c\u0435\u0442\u0440"), std::nullopt) << "Cyrillic";
  EXPECT_EQ(files_.EncodeAnsi(u"\u0100"), std::nullopt) << "A with macron, best fit A";
  EXPECT_EQ(files_.EncodeAnsi(std::u16string(1, char16_t(0xFF9E))), std::nullopt) << "an inverted password unit";
  EXPECT_EQ(files_.EncodeAnsi(std::u16string(1, char16_t(0xD800))), std::nullopt) << "a lone surrogate";
  EXPECT_EQ(files_.NewTextFiles(), voxa::TextFileHabit::Windows);
}

TEST_F(FileSystemAdapterTest, KnowsTheProgramsFolderAndTheCommonSettingsFolder) {
  const std::u16string exe = files_.ExecutableFolder();
  // Has to stop the test when empty, since back() on an empty string is undefined.
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.back(), u'\\');
  EXPECT_EQ(files_.CommonAppDataFolder(), u"C:\\ProgramData");
}

TEST(PictureDecoderAdapter, DecodesAJpegThroughTheSystemAndFindsNamesInAnyCase) {
  PictureDecoderAdapter pictures;
  const std::u16string radio = ToU16(FromLinux(RADIO_JPG));
  const auto jpeg = pictures.LoadJpeg(radio);
  ASSERT_TRUE(jpeg);
  // Opened at its end, so tellg gives the file's size: three bytes for each pixel of the decoded
  // picture. A missing file gives -1 and fails the comparison.
  std::ifstream rgb(RADIO_RGB, std::ios::binary | std::ios::ate);
  EXPECT_EQ(int64_t(rgb.tellg()), int64_t(jpeg->Width()) * jpeg->Height() * 3);
  EXPECT_EQ(jpeg->Pixel(0, 0) >> 24, 0xFFu);

  // Lowers the entire path, folders included, so every part of it has to be matched without regard
  // to case.
  std::u16string lower = radio;
  for (char16_t& ch : lower) ch = char16_t(std::towlower(ch));
  EXPECT_EQ(pictures.ResolveFile(lower).empty(), false);
  EXPECT_EQ(pictures.ResolveFile(radio + u".missing"), u"");
  EXPECT_EQ(pictures.ResolveFile(u""), u"");

  const auto png = pictures.LoadPicture(ToU16(FromLinux(KNOWN_PNG)));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->Pixel(3, 0), 0xFF400040u);
  // Raw pixel bytes are no picture format, so the loader must return nothing.
  EXPECT_FALSE(pictures.LoadPicture(ToU16(FromLinux(RADIO_RGB))));
}

TEST(PictureDecoderAdapter, ReadsWindowsBitmapsWithTheCoresReader) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"voxa-adapter-known.bmp";
  // 1 x 1, 24 bits: blue 0x56, green 0x34, red 0x12.
  const char file[] = "BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0"
                      "\0\0\0\0\x04\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x56\x34\x12\0";
  FileSystemAdapter files;
  // The explicit length keeps the zero bytes inside the data, and the 1 taken off is the literal's
  // own closing zero.
  ASSERT_TRUE(files.ReplaceFile(ToU16(path), std::string(file, sizeof file - 1)));
  PictureDecoderAdapter pictures;
  const auto bitmap = pictures.LoadPicture(ToU16(path));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Width(), 1);
  // The file's blue, green, red order becomes 0xAARRGGBB, with alpha set to 0xFF because 24 bits
  // carry none.
  EXPECT_EQ(bitmap->Pixel(0, 0), 0xFF123456u);
  // Cut short: refused, not handed to another reader.
  ASSERT_TRUE(files.ReplaceFile(ToU16(path), std::string(file, 40)));
  EXPECT_FALSE(pictures.LoadPicture(ToU16(path)));
  // This test has no fixture to clean up after it, so it removes its file itself.
  DeleteFileW(path.c_str());
}

TEST(PictureDecoderAdapter, StretchesWithGdiRepeatingAndDroppingPixels) {
  PictureDecoderAdapter pictures;
  voxa::Bitmap32 picture(2, 2);
  picture.FillRect(0, 0, 1, 1, 0xFFFF0000u);
  picture.FillRect(1, 0, 2, 1, 0xFF00FF00u);
  picture.FillRect(0, 1, 1, 2, 0xFF0000FFu);
  picture.FillRect(1, 1, 2, 2, 0x00FFFFFFu);  // comes back opaque
  // Each source pixel must become a 2 by 2 square of exactly its own colour; a smoothing stretch
  // would put mixed colours between them.
  const auto doubled = pictures.Stretch(picture, 4, 4);
  ASSERT_TRUE(doubled);
  const uint32_t expected[4][4] = {{0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00},
                                   {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00},
                                   {0xFF0000FF, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF},
                                   {0xFF0000FF, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(doubled->Pixel(x, y), expected[y][x]) << x << "," << y;
  const auto halved = pictures.Stretch(*doubled, 2, 1);
  ASSERT_TRUE(halved);
  EXPECT_EQ(halved->Width(), 2);
  // A target without width, and below it a source without pixels, give nullopt instead of an empty
  // bitmap.
  EXPECT_EQ(pictures.Stretch(picture, 0, 4), std::nullopt);
  EXPECT_EQ(pictures.Stretch(voxa::Bitmap32(), 4, 4), std::nullopt);
}
