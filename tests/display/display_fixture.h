#pragma once
// A program whose paths point at its own folders without a start-up, for
// tests that drive the main window's display directly.

#include <QDir>
#include <QFile>
#include <QImage>

#include "platform/picture_file.h"
#include "support/program_fixture.h"

class DisplayFixture : public ProgramFixture {
 protected:
  using TBitmap32 = voxa::Bitmap32;

  void SetUp() override {
    ProgramFixture::SetUp();
    paths.exeFolder = U(ExeDir() + u'/');
    paths.settingsFolder = U(SettingsDir() + u'/');
    MeterSettings.GraphicPath = U(ExeFolder() + QStringLiteral("/graphic.bmp"));
  }

  // The main window's state, as its model holds it.
  voxa::Bitmap32& FrameBitmap = model->FrameBitmap;
  voxa::Bitmap32& BackgroundBitmap = model->BackgroundBitmap;
  int32_t& ImageWidth = model->ImageWidth;
  int32_t& ImageHeight = model->ImageHeight;

  // The main window's handlers, driven directly.
  void LoadBackground(const QString& path) { Translating([&] { model->LoadBackground(U(path)); }); }
  void ShowBackground() { model->ShowBackground(); }
  void ApplyWindowGeometry() { model->ApplyWindowGeometry(); }
  void DrawMeter(int32_t peakL, int32_t peakR, int32_t peakM) { model->DrawLevels({peakL, peakR, peakM}); }
  // The frame as the drawing holds it, with every segment shown so far.
  void CatchUpFrame() { model->Drawing.UpdateFrame(FrameBitmap); }
  void DrawColumn(int32_t level, int32_t x) { voxa::DrawColumn(FrameBitmap, MeterSettings, level, x); }
  void ShowFrame() {
    for (const voxa::Rect& area : model->Drawing.ShowFrame(MeterSettings, FrameBitmap, model->Image1.Bitmap,
                                                           model->Image1.Width, model->Image1.Height))
      windows.ShowChangedArea(model->Image1.Bitmap, area);
  }

  // Our default picture, under the lower-case name the settings use.
  void InstallDefaultPicture() {
    ASSERT_TRUE(QFile::copy(Asset("graphic.bmp"), ExeDir() + "/graphic.bmp"));
  }

  static QString Asset(const QString& name) {
    return QStringLiteral(VOXA_SOURCE_DIR "/assets/") + name;
  }

  // Writes `data` at `path`, making its folder.
  static void WriteFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(data), data.size());
  }

  // A picture of one colour with a different top-left pixel.
  static QImage Picture(int width, int height, uint32_t colour = 0xFF2080C0) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixel(0, 0, 0xFFFFFF00);
    return image;
  }

  void WriteBitmap(const QString& path, const QImage& image) {
    WriteFile(path, picture::EncodeWindowsBitmap(image));
  }

  static QString PictureError() {
    return QStringLiteral(
        "Error in the background image file, or file not found.\n\r\n\rThe default image will "
        "be used.");
  }
  static QString Caption() { return QStringLiteral(" VOXA Meter Error"); }

  voxa::Bitmap32& Surface() { return Form1->Image1->Bitmap(); }
};
