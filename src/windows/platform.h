#pragma once
// The core's platform interfaces over this layer's Win32 classes: each call
// translates the core's types and results into the system's and back, and
// nothing more, so that what the program decides stays in the core.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/platform/file_system.h"
#include "core/platform/picture_decoder.h"
#include "core/platform/user_interface.h"
#include "core/platform/wave_input.h"
#include "core/platform/window_system.h"
#include "windows/top_window.h"
#include "windows/user_interface.h"
#include "windows/lasting_wave_in.h"
#include "windows/wave_in.h"
#include "windows/window_list_watch.h"
#include "windows/window_system.h"

namespace win {

// Wave input whose blocks come back as messages to one window; that
// window's procedure passes every message to HandleMessage, so each block
// reaches its receiver on the user-interface thread. An open device lasts
// while the system device under it goes and comes back (LastingWaveIn).
class WaveInputAdapter : public voxa::WaveInput {
 public:
  explicit WaveInputAdapter(HWND receiverWindow);

  bool WaitForServer(int timeoutMs, const std::u16string& device) override;
  std::vector<std::u16string> DeviceNames() override;
  voxa::WaveResult CheckFormat(unsigned device, const voxa::WaveFormat& format) override;
  voxa::WaveResult Open(unsigned device, const voxa::WaveFormat& format,
                        voxa::WaveReceiver& receiver, voxa::WaveDevice& opened) override;
  voxa::QueueResult Queue(voxa::WaveDevice device, voxa::WaveBlock& block) override;
  voxa::WaveResult TakeBack(voxa::WaveDevice device, voxa::WaveBlock& block) override;
  voxa::WaveResult Start(voxa::WaveDevice device) override;
  voxa::WaveResult Stop(voxa::WaveDevice device) override;
  voxa::WaveResult Close(voxa::WaveDevice device) override;

  // True when `message` was ours: a block handed to its receiver, or a
  // buffer of ours the driver returned.
  bool HandleMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
  // Stops every open device and lets it go, for a process about to end:
  // afterwards no driver writes into a buffer any more.
  void StopAllForExit();

 private:
  WaveIn in_;
  LastingWaveIn devices_;
};

// The window system with our main window as `main`, whose surface shows the
// display bitmap.
class WindowSystemAdapter : public voxa::WindowSystem {
 public:
  explicit WindowSystemAdapter(TopWindow& main) : main_(main) {}

  voxa::WindowId FindWindow(const std::u16string& title) override;
  voxa::WindowId FindOtherWindow(const std::u16string& title) override;
  std::optional<voxa::Rect> OuterRect(voxa::WindowId window) override;
  uint64_t WindowListVersion() override;
  void SetTopmost(voxa::WindowId window, bool topmost) override;
  void NormalizeTopMosts() override { windows_.NormalizeTopMosts(); }
  void RestoreTopMosts() override { windows_.RestoreTopMosts(); }
  voxa::Point MainWindowPosition() override;
  void MoveMainWindow(voxa::Point outerCorner) override;
  void DragMainWindow() override { windows_.DragMove(main_.Handle()); }
  void SetSeeThrough(bool on, uint32_t keyColour) override;
  void ShowChangedArea(const voxa::Bitmap32& display, const voxa::Rect& area) override;

 private:
  TopWindow& main_;
  win::WindowSystem windows_;
  // Started by the first look at the window list's version.
  WindowListWatch watch_;
  bool watchStarted_ = false, watching_ = false;
  uint64_t unwatchedVersion_ = 0;
};

class UserInterfaceAdapter : public voxa::UserInterface {
 public:
  explicit UserInterfaceAdapter(HWND fallbackOwner = nullptr) : ui_(fallbackOwner) {}
  win::UserInterface& System() { return ui_; }
  // Runs just before the process ends at once (the program stops its
  // recording there: wine's sound driver has crashed ending a process under
  // a running one, which would end it with other than exit code 0).
  std::function<void()> beforeEnd;

  void MessageBox(const std::u16string& text, const std::u16string& caption) override;
  void ErrorReport(const std::u16string& text, const std::u16string& caption) override;
  bool InputQuery(const std::u16string& caption, const std::u16string& prompt,
                  std::u16string& value) override;
  bool ChooseColor(uint32_t& colour) override { return ui_.PickColour(colour); }
  bool ChooseFile(const voxa::FileDialogRequest& request, std::u16string& path) override;
  voxa::ShellResult ShellOpen(const std::u16string& target) override;
  voxa::ShellResult ShellExplore(const std::u16string& folder) override;
  [[noreturn]] void EndProcess() override;
  void Terminate() override;
  std::unique_ptr<voxa::Timer> CreateTimer(std::function<void()> onTick) override;
  voxa::NumberFormat UserNumberFormat() override;

 private:
  win::UserInterface ui_;
};

// Files as bytes; text in them in the system's ANSI code page, and the
// program's own text files as Windows writes its own.
class FileSystemAdapter : public voxa::FileSystem {
 public:
  voxa::FileRead ReadFile(const std::u16string& path, std::string& bytes) override;
  bool ReplaceFile(const std::u16string& path, const std::string& bytes) override;
  bool IsFile(const std::u16string& path) override;
  bool Exists(const std::u16string& path) override;
  bool MakeFolders(const std::u16string& path) override;
  bool CopyFile(const std::u16string& from, const std::u16string& to) override;
  std::u16string ExecutableFolder() override;
  std::u16string CommonAppDataFolder() override;
  std::u16string DecodeAnsi(std::string_view bytes) override;
  std::optional<std::string> EncodeAnsi(std::u16string_view text) override;
  voxa::TextFileHabit NewTextFiles() override;
};

// JPEG and other pictures through the system's decoders; Windows bitmaps
// through the core's reader, which keeps the same limits on every platform.
class PictureDecoderAdapter : public voxa::PictureDecoder {
 public:
  std::u16string ResolveFile(const std::u16string& path) override;
  std::optional<voxa::Bitmap32> LoadJpeg(const std::u16string& file) override;
  std::optional<voxa::Bitmap32> LoadPicture(const std::u16string& file) override;
  // GDI's StretchBlt, dropping the rows and columns it does not need, as a
  // stretched picture is drawn on Windows.
  std::optional<voxa::Bitmap32> Stretch(const voxa::Bitmap32& picture, int width,
                                        int height) override;
};

}  // namespace win
