/*
 * Carries the core's calls for recording, windows, dialogs, files and pictures to the Win32
 * classes and maps their outcomes back to the core's types. Recording has the longest path: Open
 * registers a receiver, Queue pairs a core block with a ProgramBlock on the heap, HandleMessage
 * lets a filled block come back through onBlock to that receiver, and TakeBack frees the pair's
 * system half. The window adapter copies the display bitmap into the main window's surface, which
 * is then what gets painted. Text crosses between UTF-16 strings and wide strings at each call
 * that takes or returns it.
 */
#include "windows/platform.h"

#include "windows/win32.h"

#include <cstring>

#include "core/display/windows_bitmap.h"
#include "windows/file_system.h"
#include "windows/timer.h"
#include "windows/wic_picture.h"
#include "windows/wide_text.h"

namespace win {

namespace {

// A device number out of range and a missing driver both mean NoDevice to the core. A code not
// listed here becomes Failed, so a new distinction needs its own case.
voxa::WaveResult Result(int code) {
  switch (code) {
    case MMSYSERR_NOERROR: return voxa::WaveResult::Ok;
    case WAVERR_BADFORMAT: return voxa::WaveResult::BadFormat;
    case MMSYSERR_BADDEVICEID:
    case MMSYSERR_NODRIVER: return voxa::WaveResult::NoDevice;
    case MMSYSERR_ALLOCATED: return voxa::WaveResult::InUse;
    default: return voxa::WaveResult::Failed;
  }
}

// The last two fields are derived from the first three. Two channels of 16 bits give a block of 2
// * 16 / 8 = 4 bytes, and at 44100 samples a second that makes 176400 bytes a second.
win::WaveFormat SystemFormat(const voxa::WaveFormat& f) {
  win::WaveFormat w;
  w.nChannels = f.channels;
  w.nSamplesPerSec = f.samplesPerSecond;
  w.wBitsPerSample = f.bitsPerSample;
  w.nBlockAlign = uint16_t(f.channels * f.bitsPerSample / 8);
  w.nAvgBytesPerSec = f.samplesPerSecond * w.nBlockAlign;
  return w;
}

// frontEnd holds the ProgramBlock's address as a number from the first successful Queue until a
// successful TakeBack. At 0 the result is null, which the callers read as "no system half yet".
ProgramBlock* BlockOf(const voxa::WaveBlock& block) {
  return reinterpret_cast<ProgramBlock*>(block.frontEnd);
}

// Whatever is neither Queued nor NotPrepared counts as a block that was readied but not handed
// over.
voxa::QueueResult QueueOutcome(QueueStep step) {
  switch (step) {
    case QueueStep::Queued: return voxa::QueueResult::Queued;
    case QueueStep::NotPrepared: return voxa::QueueResult::NotReadied;
    default: return voxa::QueueResult::NotHandedOver;
  }
}

// A WindowId is the window handle's value as a number, so a null handle and the id 0 stand for
// each other; OuterRect relies on that when it tests for 0.
HWND Window(voxa::WindowId id) { return reinterpret_cast<HWND>(uintptr_t(id)); }
voxa::WindowId Id(HWND window) { return voxa::WindowId(reinterpret_cast<uintptr_t>(window)); }

// The source offset counts pixels while the copied length counts bytes: in a picture 100 wide, row
// 3 starts at pixel 300 and 400 bytes are copied. A bitmap that comes out empty ends the
// conversion before any row is touched.
std::optional<voxa::Bitmap32> ToBitmap(const Picture& picture) {
  voxa::Bitmap32 bitmap(picture.width, picture.height);
  if (bitmap.Empty()) return std::nullopt;
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(bitmap.Row(y), picture.pixels.data() + size_t(y) * size_t(picture.width),
                size_t(picture.width) * 4);
  return bitmap;
}

// Looks at the content, not the file's extension, to choose the reader in LoadPicture. A file
// shorter than two bytes fails on the count, and one that cannot be opened simply answers false.
// Sharing for reading and writing lets the open succeed while another program has the file open
// for writing.
bool StartsWithBM(const std::wstring& path) {
  if (!win::FileSystem::IsFile(path)) return false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char start[2] = {};
  DWORD got = 0;
  // Only a disk file: a pipe or device in the picture's place is never read.
  const bool read = GetFileType(file) == FILE_TYPE_DISK && ::ReadFile(file, start, 2, &got, nullptr);
  CloseHandle(file);
  return read && got == 2 && start[0] == 'B' && start[1] == 'M';
}

// Lets the core own a system timer through its own interface: CreateTimer hands the object over,
// and the tick function lives in it as long as the timer does.
class TimerAdapter : public voxa::Timer {
 public:
  explicit TimerAdapter(std::function<void()> onTick) : timer_(std::move(onTick)) {}
  void Start(int intervalMs) override { timer_.Start(intervalMs); }
  void Stop() override { timer_.Stop(); }
  bool Running() const override { return timer_.Running(); }

 private:
  win::Timer timer_;
};

}  // namespace

// --- Wave input ---------------------------------------------------------------

WaveInputAdapter::WaveInputAdapter(HWND receiverWindow) : devices_(in_, receiverWindow) {
  // Both numbers are addresses put there earlier: `user` is the receiver given to Open, and
  // `returned->user` the core's block given to Queue. Receiver and block must therefore stay alive
  // and in place while blocks can still come back. The byte count is copied before BlockDone so
  // that the receiver finds it in its own block.
  devices_.onBlock = [](uintptr_t user, LastingDevice device, ProgramBlock* returned) {
    auto* block = reinterpret_cast<voxa::WaveBlock*>(returned->user);
    block->bytesRecorded = returned->recorded;
    reinterpret_cast<voxa::WaveReceiver*>(user)->BlockDone(device, block);
  };
  // The device's handle stays the same here while its system number changes, so the receiver is
  // told the new number under the handle it already knows.
  devices_.onNumber = [](uintptr_t user, LastingDevice device, unsigned number) {
    reinterpret_cast<voxa::WaveReceiver*>(user)->DeviceNumberChanged(device, int(number));
  };
}

// winmm belongs to the system and answers at once.
bool WaveInputAdapter::WaitForServer(int, const std::u16string&) { return true; }

// A name's position in the list is the device number that GetDevName was asked for, so no entry
// may be skipped or reordered if the position is to serve as that number.
std::vector<std::u16string> WaveInputAdapter::DeviceNames() {
  std::vector<std::u16string> names;
  const unsigned count = in_.GetNumDevs();
  for (unsigned id = 0; id < count; ++id) names.push_back(ToU16(in_.GetDevName(id)));
  return names;
}

// Asks the system directly and leaves devices_ alone, so a check creates no lasting device.
voxa::WaveResult WaveInputAdapter::CheckFormat(unsigned device, const voxa::WaveFormat& format) {
  return Result(in_.Query(device, SystemFormat(format)));
}

// The receiver is kept as a bare address, without ownership, and comes back as `user` in the two
// callbacks. `opened` is written only on success; after a failure the caller's old value stands.
voxa::WaveResult WaveInputAdapter::Open(unsigned device, const voxa::WaveFormat& format,
                                        voxa::WaveReceiver& receiver, voxa::WaveDevice& opened) {
  LastingDevice lasting = 0;
  const voxa::WaveResult r = Result(
      devices_.Open(device, SystemFormat(format), reinterpret_cast<uintptr_t>(&receiver), lasting));
  if (r == voxa::WaveResult::Ok) opened = lasting;
  return r;
}

// The first call for a block makes its ProgramBlock, and later calls use the same one again
// without refreshing it. The block's data must therefore not be reallocated while the two are
// paired, and it must hold at least kBlockBytes, the length announced.
voxa::QueueResult WaveInputAdapter::Queue(voxa::WaveDevice device, voxa::WaveBlock& block) {
  ProgramBlock* ours = BlockOf(block);
  const bool made = !ours;
  if (made) {
    ours = new ProgramBlock;
    ours->data = block.data.data();
    ours->length = voxa::kBlockBytes;
    ours->user = reinterpret_cast<uintptr_t>(&block);
  }
  const QueueStep step = devices_.Queue(device, ours);
  if (step == QueueStep::Queued) {
    block.frontEnd = reinterpret_cast<uintptr_t>(ours);
    return voxa::QueueResult::Queued;
  }
  // Only a ProgramBlock made in this call is deleted on failure. One from an earlier call stays
  // linked through frontEnd, so TakeBack can still release it.
  if (made) delete ours;
  return QueueOutcome(step);
}

// A block without a ProgramBlock has nothing to give back and succeeds at once. One still queued
// is refused, because freeing it would pull the record from under the device that holds it.
// Otherwise the answer is the stored takenBack code, and on failure the pair stays linked instead
// of being freed.
voxa::WaveResult WaveInputAdapter::TakeBack(voxa::WaveDevice, voxa::WaveBlock& block) {
  ProgramBlock* ours = BlockOf(block);
  if (!ours) return voxa::WaveResult::Ok;
  if (ours->queued) return voxa::WaveResult::Failed;
  const voxa::WaveResult r = Result(ours->takenBack);
  if (r == voxa::WaveResult::Ok) {
    block.frontEnd = 0;
    delete ours;
  }
  return r;
}

voxa::WaveResult WaveInputAdapter::Start(voxa::WaveDevice device) {
  return Result(devices_.Start(device));
}

voxa::WaveResult WaveInputAdapter::Stop(voxa::WaveDevice device) {
  return Result(devices_.Reset(device));
}

voxa::WaveResult WaveInputAdapter::Close(voxa::WaveDevice device) {
  return Result(devices_.Close(device));
}

void WaveInputAdapter::StopAllForExit() { devices_.StopAll(); }

bool WaveInputAdapter::HandleMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
  return devices_.HandleMessage(message, wParam, lParam);
}

// --- Window system --------------------------------------------------------------

voxa::WindowId WindowSystemAdapter::FindWindow(const std::u16string& title) {
  return Id(windows_.FindByTitle(FromU16(title)));
}

voxa::WindowId WindowSystemAdapter::FindOtherWindow(const std::u16string& title) {
  return Id(windows_.FindOtherByTitle(FromU16(title)));
}

// An id may outlive its window, so IsWindow is asked before the rectangle. An id of 0, a window
// that is gone and a failed query all give no rectangle.
std::optional<voxa::Rect> WindowSystemAdapter::OuterRect(voxa::WindowId window) {
  ScreenRect r;
  if (!window || !IsWindow(Window(window)) || !windows_.OuterRect(Window(window), r))
    return std::nullopt;
  return voxa::Rect{r.left, r.top, r.right, r.bottom};
}

// The watch is started once, and a failed start is not tried again. Without it the calls return 1,
// 2, 3 and so on, so a caller comparing with its last value finds a difference each time.
uint64_t WindowSystemAdapter::WindowListVersion() {
  if (!watchStarted_) {
    watchStarted_ = true;
    watching_ = watch_.Start();
  }
  // Without the system's reports every look counts as a change.
  return watching_ ? watch_.Version() : ++unwatchedVersion_;
}

void WindowSystemAdapter::SetTopmost(voxa::WindowId window, bool topmost) {
  windows_.SetTopmost(Window(window), topmost);
}

voxa::Point WindowSystemAdapter::MainWindowPosition() {
  ScreenRect r;
  windows_.OuterRect(main_.Handle(), r);
  return {r.left, r.top};
}

void WindowSystemAdapter::MoveMainWindow(voxa::Point outerCorner) {
  win::WindowSystem::MoveTo(main_.Handle(), outerCorner.x, outerCorner.y);
}

// The mask drops the top byte, since a Windows colour value holds its three components in the
// lower 24 bits: 0xFF102030 goes on as 0x102030.
void WindowSystemAdapter::SetSeeThrough(bool on, uint32_t keyColour) {
  win::WindowSystem::SetSeeThrough(main_.Handle(), on, keyColour & 0xFFFFFF);
}

// With matching sizes only the changed area is copied and shown at once. When the sizes differ,
// `area` is ignored: the surface is resized and filled whole, because its earlier content no
// longer fits the picture.
void WindowSystemAdapter::ShowChangedArea(const voxa::Bitmap32& display, const voxa::Rect& area) {
  DibSurface& surface = main_.Surface();
  if (surface.Width() != display.Width() || surface.Height() != display.Height()) {
    // A new size: the whole picture is new to the window.
    if (!surface.SetSize(display.Width(), display.Height()) || display.Empty()) return;
    surface.CopyFrom(display.Pixels().data(), display.Width(), display.Height(), display.Width(),
                     {0, 0, display.Width(), display.Height()});
    // The null rectangle marks the whole client area for a later WM_PAINT, and FALSE leaves out
    // erasing the background first, which would flicker.
    InvalidateRect(main_.Handle(), nullptr, FALSE);
    return;
  }
  if (display.Empty()) return;
  const Area changed{area.left, area.top, area.right, area.bottom};
  surface.CopyFrom(display.Pixels().data(), display.Width(), display.Height(), display.Width(),
                   changed);
  main_.ShowArea(changed);
}

// --- User interface -----------------------------------------------------------

void UserInterfaceAdapter::MessageBox(const std::u16string& text, const std::u16string& caption) {
  ui_.ShowMessage(FromU16(text), FromU16(caption));
}

void UserInterfaceAdapter::ErrorReport(const std::u16string& text, const std::u16string& caption) {
  ui_.ErrorReport(FromU16(text), FromU16(caption));
}

bool UserInterfaceAdapter::InputQuery(const std::u16string& caption, const std::u16string& prompt,
                                      std::u16string& value) {
  // The dialog works on a copy that starts with the present value, so cancelling leaves the
  // caller's `value` unchanged.
  std::wstring answer = FromU16(value);
  if (!ui_.InputQuery(FromU16(caption), FromU16(prompt), answer)) return false;
  value = ToU16(answer);
  return true;
}

bool UserInterfaceAdapter::ChooseFile(const voxa::FileDialogRequest& request,
                                      std::u16string& path) {
  std::wstring chosen;
  if (!ui_.ChooseFile({FromU16(request.filter), FromU16(request.initialFolder),
                       FromU16(request.defaultExtension)},
                      chosen))
    return false;
  path = ToU16(chosen);
  return true;
}

namespace {
// ShellExecuteW's result: above 32 it started something; a missing file or
// folder says so; anything else means nothing could open it.
voxa::ShellResult ShellOutcome(intptr_t result) {
  if (result > 32) return voxa::ShellResult::Opened;
  if (result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND)
    return voxa::ShellResult::NotFound;
  return voxa::ShellResult::NoOpener;
}
}  // namespace

voxa::ShellResult UserInterfaceAdapter::ShellOpen(const std::u16string& target) {
  return ShellOutcome(ui_.ShellOpen(FromU16(target)));
}

voxa::ShellResult UserInterfaceAdapter::ShellExplore(const std::u16string& folder) {
  return ShellOutcome(ui_.ShellExplore(FromU16(folder)));
}

// beforeEnd has to run first, since nothing after the process's end would; it may be left unset.
void UserInterfaceAdapter::EndProcess() {
  if (beforeEnd) beforeEnd();
  win::UserInterface::EndProcess();
}

// Unlike EndProcess this returns to its caller: it only posts WM_QUIT, and the message loop ends
// when it takes that message.
void UserInterfaceAdapter::Terminate() { PostQuitMessage(0); }

std::unique_ptr<voxa::Timer> UserInterfaceAdapter::CreateTimer(std::function<void()> onTick) {
  return std::make_unique<TimerAdapter>(std::move(onTick));
}

voxa::NumberFormat UserInterfaceAdapter::UserNumberFormat() {
  const NumberFormat f = win::UserInterface::UserNumberFormat();
  return {char16_t(f.decimalPoint), char16_t(f.groupSeparator), char16_t(f.minusSign),
          char16_t(f.plusSign)};
}

// --- File system -------------------------------------------------------------

voxa::FileRead FileSystemAdapter::ReadFile(const std::u16string& path, std::string& bytes) {
  // A missing file is kept apart from one that exists but can't be read, so the core can treat the
  // two differently; any other failure counts as Unreadable.
  switch (win::FileSystem::ReadFile(FromU16(path), bytes)) {
    case win::FileRead::Read: break;
    case win::FileRead::Missing: return voxa::FileRead::Missing;
    default: return voxa::FileRead::Unreadable;
  }
  return voxa::FileRead::Read;
}

bool FileSystemAdapter::ReplaceFile(const std::u16string& path, const std::string& bytes) {
  return win::FileSystem::Replace(FromU16(path), bytes);
}

bool FileSystemAdapter::IsFile(const std::u16string& path) {
  return win::FileSystem::IsFile(FromU16(path));
}

bool FileSystemAdapter::Exists(const std::u16string& path) {
  return win::FileSystem::Exists(FromU16(path));
}

bool FileSystemAdapter::MakeFolders(const std::u16string& path) {
  return win::FileSystem::MakeFolders(FromU16(path));
}

bool FileSystemAdapter::CopyFile(const std::u16string& from, const std::u16string& to) {
  return win::FileSystem::Copy(FromU16(from), FromU16(to));
}

std::u16string FileSystemAdapter::ExecutableFolder() {
  return ToU16(win::UserInterface::ExeFolder());
}

std::u16string FileSystemAdapter::CommonAppDataFolder() {
  return ToU16(win::UserInterface::CommonAppDataFolder());
}

std::u16string FileSystemAdapter::DecodeAnsi(std::string_view bytes) { return ToU16(FromAnsi(bytes)); }

// Text that ToAnsi refuses gives no value at all, so a caller never receives partly converted
// bytes.
std::optional<std::string> FileSystemAdapter::EncodeAnsi(std::u16string_view text) {
  std::string bytes;
  if (!ToAnsi(FromU16(text), bytes)) return std::nullopt;
  return bytes;
}

voxa::TextFileHabit FileSystemAdapter::NewTextFiles() { return voxa::TextFileHabit::Windows; }

// --- Pictures ------------------------------------------------------------------

std::u16string PictureDecoderAdapter::ResolveFile(const std::u16string& path) {
  // An empty path stays empty and is not put to the file system's lookup.
  if (path.empty()) return {};
  return ToU16(win::FileSystem::ResolveFile(FromU16(path)));
}

// No look at the first bytes here, unlike LoadPicture: whatever the file holds goes to the
// system's decoder.
std::optional<voxa::Bitmap32> PictureDecoderAdapter::LoadJpeg(const std::u16string& file) {
  const auto picture = DecodePictureFile(FromU16(file));
  return picture ? ToBitmap(*picture) : std::nullopt;
}

std::optional<voxa::Bitmap32> PictureDecoderAdapter::LoadPicture(const std::u16string& file) {
  // A Windows bitmap goes to the core's reader, read whole only when it is
  // no larger than the largest picture the reader accepts with its headers.
  const std::wstring path = FromU16(file);
  // Once a file starts with BM the choice is final: a failure below returns no picture and doesn't
  // fall back to the system's decoder. The size comes from the file's attributes before anything
  // is read, joined from two 32-bit halves, so a high half of 1 and a low half of 0 mean
  // 4294967296 bytes. The allowance for headers is 64 * 1024 = 65536 bytes.
  if (StartsWithBM(path)) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    std::string bytes;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info) ||
        (uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow) >
            uint64_t(voxa::kMaxPictureBytes) + 64 * 1024 ||
        win::FileSystem::ReadFile(path, bytes) != win::FileRead::Read)
      return std::nullopt;
    return voxa::DecodeWindowsBitmap(bytes);
  }
  const auto picture = DecodePictureFile(path);
  return picture ? ToBitmap(*picture) : std::nullopt;
}

// The picture is copied into one DIB surface, stretched by GDI into a second of the wanted size,
// and copied out to a new bitmap. Empty pictures and sizes of zero or less are turned away before
// a surface is made, and a failure at any later step gives no picture.
std::optional<voxa::Bitmap32> PictureDecoderAdapter::Stretch(const voxa::Bitmap32& picture,
                                                              int width, int height) {
  if (picture.Empty() || width <= 0 || height <= 0) return std::nullopt;
  DibSurface from, to;
  if (!from.SetSize(picture.Width(), picture.Height()) || !to.SetSize(width, height))
    return std::nullopt;
  from.CopyFrom(picture.Pixels().data(), picture.Width(), picture.Height(), picture.Width(),
                {0, 0, picture.Width(), picture.Height()});
  if (!from.StretchTo(to)) return std::nullopt;
  voxa::Bitmap32 stretched(width, height);
  if (stretched.Empty()) return std::nullopt;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = to.Row(y);
    uint32_t* out = stretched.Row(y);
    // GDI's stretching does not supply a dependable alpha byte, so each pixel is made opaque:
    // 0x00102030 becomes 0xFF102030.
    for (int x = 0; x < width; ++x) out[x] = row[x] | 0xFF000000u;
  }
  return stretched;
}

}  // namespace win
