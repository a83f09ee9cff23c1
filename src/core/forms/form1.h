#pragma once
// The main window as a model: the picture with the voice box over it, its
// start-up, its capture (it answers the capture's block steps), its size
// and placement, and the mouse commands that drag it and open the setup
// dialog, which it owns. A front end shows it through Form1View, paints
// Image1's bitmap, and raises the handlers from the window's events.

#include <cstdint>
#include <string>
#include <vector>

#include "core/audio/capture.h"
#include "core/audio/levels.h"
#include "core/base/bitmap32.h"
#include "core/display/meter_drawing.h"
#include "core/display/placement.h"
#include "core/forms/form2.h"
#include "core/platform/file_system.h"
#include "core/platform/picture_decoder.h"
#include "core/platform/user_interface.h"
#include "core/platform/wave_input.h"
#include "core/platform/window_system.h"
#include "core/settings/command_line.h"
#include "core/settings/meter_settings.h"
#include "core/settings/settings_file.h"

namespace voxa {

enum class MouseButton { Left, Right, Middle };

// The front end's main window, for what the window system does not cover.
class Form1View {
 public:
  virtual ~Form1View() = default;
  // A borderless window shows pixels of kKeyColour as see-through.
  virtual void SetBorderless(bool borderless) = 0;
  virtual void SetCaption(const std::u16string& caption) = 0;
  // The window's client area; the program's own resizing, which never
  // raises FormCanResize.
  virtual void SetClientSize(int width, int height) = 0;
  // The picture control's size: Image1's bitmap, from the client area's
  // top-left corner.
  virtual void SetPictureSize(int width, int height) = 0;
};

// The display bitmap: the window's client area from its top-left corner.
struct TImage32 {
  Bitmap32 Bitmap;
  int Width = 0, Height = 0;
};

// Everything the main window is built from; main owns each of them.
struct Form1Parts {
  UserInterface& ui;
  WindowSystem& windows;
  FileSystem& files;
  PictureDecoder& pictures;
  WaveInput& input;
  MeterSettings& settings;
  SettingsPaths& paths;    // settled by FormCreate
  TargetWindow& target;    // settled by FormCreate from the command line
  const SettingsFile& file;
  LevelTable& table;
};

class TForm1 : public MeterWindow, public BlockSteps {
 public:
  explicit TForm1(const Form1Parts& parts);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  void Bind(Form1View* view) { view_ = view; }

  // The capture, which the front end's wave input delivers blocks to
  // (MMWimData and MMWimDevice hand them on).
  Capture& TheCapture() { return capture_; }

  // Handlers
  void FormCreate(const std::vector<std::u16string>& arguments);
  void FormActivate();
  void FormCloseQuery(bool& canClose);
  void FormClose();
  void FormKeyUp(int key);
  void FormShow();
  void MMWimData(WaveDevice device, WaveBlock* block);
  void MMWimDevice(WaveDevice device, int number);
  // A resize the user makes; `clientHeightBefore` is the client height the
  // window had before it.
  void FormCanResize(int clientHeightBefore, int& newWidth, int& newHeight, bool& resize);
  void FormPaint();
  void Image1MouseDown(MouseButton button);

  // MeterWindow
  void LoadBackground(const std::u16string& path) override;
  void ReloadBackground() override;
  void ApplyWindowGeometry() override;
  void UpdateCaption() override;
  // BlockSteps
  double ReadCalibration() override;
  void DrawLevels(const DisplayLevels& levels) override;
  void AttachToTarget() override;

  void ApplyFrame();
  void ApplyStacking();
  void ShowBackground();
  void UseDefaultBackground(const std::u16string& failedPath);

  TImage32 Image1;
  Bitmap32 FrameBitmap;       // the meter's working frame, 200 x 290
  Bitmap32 BackgroundBitmap;  // the picture at its own size
  int32_t ImageWidth = 240;   // size of the last picture loaded
  int32_t ImageHeight = 600;
  // The last block's display levels.
  int32_t peakL = 0, peakR = 0, peakM = 0;
  // The voice box's drawing state: what it drew and showed last.
  MeterDrawing Drawing;
  // FormCanResize runs only while attached; the program detaches it around
  // its own resizing.
  bool canResizeAttached = true;

 private:
  // Makes the settings folder with the preset pictures when it is missing.
  void CreateSettingsFolder(const std::u16string& commonFolder);
  // Image1's size, told to the view.
  void SetPictureSize(int width, int height);

  UserInterface& ui_;
  WindowSystem& windows_;
  FileSystem& files_;
  PictureDecoder& pictures_;
  MeterSettings& settings_;
  SettingsPaths& paths_;
  TargetWindow& target_;
  const SettingsFile& file_;
  LevelTable& table_;
  Form1View* view_ = nullptr;
  // The target window as last found, searched for again only when the
  // desktop's window list changes.
  TargetFinder targetFinder_;
  Capture capture_;

 public:
  // The setup dialog; built after the capture it lists the devices of.
  TForm2 Form2;
};

}  // namespace voxa
