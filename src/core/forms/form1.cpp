// The main window: start-up, activation, keys and closing; the background
// picture and the window's size; placement and stacking; the capture's block
// steps; and the mouse commands.
#include "core/forms/form1.h"

#include <algorithm>

#include "core/base/text.h"
#include "core/display/picture_geometry.h"
#include "core/display/placement.h"

namespace voxa {

namespace {

// The preset pictures that lie beside the program; the picture chooser starts
// in the settings folder, so a new user finds them there.
const char16_t* const kPresetPictures[] = {u"Basic.bmp", u"VOXA.bmp", u"VOXA RADIO.jpg"};

const char16_t* const kPictureErrorCaption = u" VOXA Meter Error";

}  // namespace

TForm1::TForm1(const Form1Parts& parts)
    : ui_(parts.ui),
      windows_(parts.windows),
      files_(parts.files),
      pictures_(parts.pictures),
      settings_(parts.settings),
      paths_(parts.paths),
      target_(parts.target),
      file_(parts.file),
      table_(parts.table),
      capture_(parts.input, parts.ui, parts.windows, parts.file, parts.settings, parts.table, *this),
      Form2(parts.ui, parts.windows, parts.settings, parts.file, parts.paths, capture_, *this) {}

// --- Start-up, activation, keys, closing ------------------------------------

void TForm1::CreateSettingsFolder(const std::u16string& commonFolder) {
  // With no known configuration folder the settings folder would lie at the
  // root of the file system, which is no place for a program to create.
  if (commonFolder.empty() || files_.Exists(paths_.settingsFolder)) return;
  if (!files_.MakeFolders(paths_.settingsFolder)) return;
  // A folder the program made itself gets the presets, as an installer's
  // per-user step would give them.
  for (const char16_t* name : kPresetPictures) {
    const std::u16string source = paths_.exeFolder + name;
    if (files_.IsFile(source)) files_.CopyFile(source, paths_.settingsFolder + name);
  }
}

void TForm1::FormCreate(const std::vector<std::u16string>& arguments) {
  // Both bitmaps start empty; the picture and the window geometry size them.
  FrameBitmap = Bitmap32();
  BackgroundBitmap = Bitmap32();
  const std::u16string& sep = paths_.separator;
  const std::u16string commonFolder = files_.CommonAppDataFolder();
  paths_.settingsFolder = commonFolder + sep + u"Fernhollow" + sep + u"Corvane" + sep;
  paths_.exeFolder = files_.ExecutableFolder();
  paths_.iniPath = paths_.settingsFolder + sep + u"voxa.ini";
  CreateSettingsFolder(commonFolder);
  ImageWidth = kInitialImageWidth;
  ImageHeight = kInitialImageHeight;
  ReadCommandLine(arguments, target_);
  file_.Load(settings_);
  ApplyFrame();
  capture_.SelectInputDevice();
  ReloadBackground();
  if (settings_.CalText.empty()) settings_.CalText = u" 0";
  if (settings_.DecayText.empty()) settings_.DecayText = u"2";
  // Every block reads the calibration from the dialog's box. The first
  // activation fills it too, but a desktop that does not focus a new window
  // (one without a window manager, or with focus-stealing prevention) would
  // meter at the box's design text until the user clicked the meter.
  Form2.Edit1.SetText(settings_.CalText);
  Form2.Edit2.SetText(settings_.DecayText);
  windows_.MoveMainWindow({settings_.FormLeft, windows_.MainWindowPosition().y});
  windows_.MoveMainWindow({windows_.MainWindowPosition().x, settings_.FormTop});
  peakL = peakR = peakM = 0;
  capture_.Start();
  table_.Build();
}

void TForm1::FormActivate() {
  Form2.Edit1.SetText(settings_.CalText);
  Form2.Edit2.SetText(settings_.DecayText);
}

void TForm1::FormCloseQuery(bool& canClose) { canClose = true; }

void TForm1::FormClose() { file_.SaveOnExit(settings_, windows_.MainWindowPosition()); }

void TForm1::FormKeyUp(int key) {
  if (key == kVkF1) Form2.Button3Click();
}

// --- Frame, caption, placement, stacking ------------------------------------

void TForm1::ApplyFrame() {
  if (view_) view_->SetBorderless(settings_.Borderless);
  // Without its frame the window shows what lies behind it through the key
  // colour, which no bar is ever drawn in.
  windows_.SetSeeThrough(settings_.Borderless, kKeyColour);
}

void TForm1::UpdateCaption() {
  if (view_) view_->SetCaption(CaptionText(settings_));
}

void TForm1::ApplyStacking() {
  // The meter finds itself by the caption UpdateCaption gave it.
  voxa::ApplyStacking(windows_, settings_);
}

void TForm1::FormShow() {
  ApplyStacking();
  windows_.MoveMainWindow({windows_.MainWindowPosition().x, settings_.FormTop});
  windows_.MoveMainWindow({settings_.FormLeft, windows_.MainWindowPosition().y});
}

void TForm1::AttachToTarget() {
  const std::optional<Point> corner = targetFinder_.Corner(windows_, target_);
  if (!corner) return;
  settings_.FormLeft = corner->x;
  settings_.FormTop = corner->y;
  // This runs for every capture block: a still target must cost no move.
  if (windows_.MainWindowPosition().x != settings_.FormLeft)
    windows_.MoveMainWindow({settings_.FormLeft, windows_.MainWindowPosition().y});
  if (windows_.MainWindowPosition().y != settings_.FormTop)
    windows_.MoveMainWindow({windows_.MainWindowPosition().x, settings_.FormTop});
}

// --- Background picture and window size -------------------------------------

void TForm1::LoadBackground(const std::u16string& path) {
  const std::u16string found = pictures_.ResolveFile(path);
  if (found.empty()) {
    UseDefaultBackground(path);
    return;
  }
  // Any ".JPG" in the path picks the JPEG decoder, a folder name included.
  const bool jpeg = AsciiUpper(path).find(u".JPG") != std::u16string::npos;
  std::optional<Bitmap32> picture = jpeg ? pictures_.LoadJpeg(found) : pictures_.LoadPicture(found);
  if (picture)
    BackgroundBitmap = std::move(*picture);
  else
    UseDefaultBackground(path);
  settings_.GraphicPath = path;
  ImageWidth = BackgroundBitmap.Width();
  ImageHeight = BackgroundBitmap.Height();
  settings_.Vertical = true;
  ApplyWindowGeometry();
  ShowBackground();
}

void TForm1::ReloadBackground() {
  LoadBackground(settings_.GraphicPath);
  UpdateCaption();
}

void TForm1::UseDefaultBackground(const std::u16string& failedPath) {
  ui_.MessageBox(u"Error in the background image file, or file not found.\n\r\n\r"
                 u"The default image will be used.",
                 kPictureErrorCaption);
  const std::u16string defaultPath = paths_.exeFolder + u"Graphic.bmp";
  if (failedPath == defaultPath) return;
  if (!pictures_.ResolveFile(defaultPath).empty()) {
    LoadBackground(defaultPath);
    settings_.GraphicPath = defaultPath;
    settings_.WindowSizePercent = 100;
    ImageWidth = 512;
    ImageHeight = 512;
    settings_.Vertical = true;
    return;
  }
  ui_.MessageBox(u"Default Image " + paths_.exeFolder + u"Graphic.bmp file not found.\n\r\n\rThe program will close.",
                 kPictureErrorCaption);
  ui_.EndProcess();
}

void TForm1::SetPictureSize(int width, int height) {
  Image1.Width = width;
  Image1.Height = height;
  Image1.Bitmap.SetSize(width, height);
  if (view_) view_->SetPictureSize(width, height);
}

void TForm1::ApplyWindowGeometry() {
  AttachToTarget();
  ApplyPicturePreset(settings_.GraphicPath, settings_);
  // Our own resizing must not run the resize handler. Restore the state we
  // found: the mouse command keeps the handler detached for its whole run,
  // also while the dialog's handlers re-apply the geometry.
  const bool wasAttached = canResizeAttached;
  canResizeAttached = false;
  const WindowSize size = WindowSizeFor(ImageWidth, ImageHeight, settings_);
  SetPictureSize(size.pictureWidth, size.pictureHeight);
  if (view_) view_->SetClientSize(size.clientWidth, size.clientHeight);
  canResizeAttached = wasAttached;
  FrameBitmap.SetSize(kFrameWidth, kFrameHeight);
}

void TForm1::ShowBackground() {
  Bitmap32& target = Image1.Bitmap;
  if (target.Empty() || BackgroundBitmap.Empty()) return;
  Rect changed;
  if (settings_.WindowSizePercent == 100) {
    // One to one from the top-left corner; what the picture does not reach
    // keeps its pixels.
    const int w = std::min(target.Width(), BackgroundBitmap.Width());
    const int h = std::min(target.Height(), BackgroundBitmap.Height());
    for (int y = 0; y < h; ++y) std::copy_n(BackgroundBitmap.Row(y), w, target.Row(y));
    changed = {0, 0, w, h};
  } else {
    const std::optional<Bitmap32> stretched = pictures_.Stretch(BackgroundBitmap, target.Width(), target.Height());
    if (!stretched || stretched->Width() != target.Width() || stretched->Height() != target.Height()) return;
    for (int y = 0; y < target.Height(); ++y) std::copy_n(stretched->Row(y), target.Width(), target.Row(y));
    changed = {0, 0, target.Width(), target.Height()};
  }
  windows_.ShowChangedArea(target, changed);
}

void TForm1::FormCanResize(int clientHeightBefore, int&, int&, bool&) {
  if (settings_.Borderless) return;
  // A picture that failed to load leaves no height to keep the aspect by.
  if (ImageHeight <= 0) return;
  const DraggedSize dragged = SizeAfterDrag(Image1.Bitmap.Height(), clientHeightBefore, ImageWidth, ImageHeight);
  settings_.WindowSizePercent = dragged.percent;
  SetPictureSize(dragged.width, dragged.height);
  ShowBackground();
}

void TForm1::FormPaint() { ShowBackground(); }

// --- Capture ----------------------------------------------------------------

void TForm1::MMWimData(WaveDevice device, WaveBlock* block) { capture_.BlockDone(device, block); }

void TForm1::MMWimDevice(WaveDevice device, int number) { capture_.DeviceNumberChanged(device, number); }

double TForm1::ReadCalibration() { return Form2.ReadCalibration(); }

void TForm1::DrawLevels(const DisplayLevels& levels) {
  peakL = levels.left;
  peakR = levels.right;
  peakM = levels.mean;
  for (const Rect& area :
       Drawing.Draw(levels, settings_, FrameBitmap, Image1.Bitmap, Image1.Width, Image1.Height))
    windows_.ShowChangedArea(Image1.Bitmap, area);
}

// --- Mouse commands ---------------------------------------------------------

void TForm1::Image1MouseDown(MouseButton button) {
  // Not restored on an error: the window then stays without its resize rule
  // until a later mouse command completes.
  canResizeAttached = false;
  if (button == MouseButton::Left) {
    windows_.DragMainWindow();
  } else if (button == MouseButton::Right) {
    Form2.Execute();
    ApplyWindowGeometry();
    ReloadBackground();
    ApplyStacking();
  }
  canResizeAttached = true;
}

}  // namespace voxa
