#pragma once
// A program with the display's globals reset and the executable's folder
// holding our default picture, for tests that drive the display directly.

#include <QDir>
#include <QFile>
#include <QImage>

#include "display/background.h"
#include "display/image32.h"
#include "platform/picture_file.h"
#include "settings/meter_settings.h"
#include "shell/form1.h"
#include "shell/globals.h"
#include "support/program_fixture.h"

class DisplayFixture : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    ExeFolder = ExeDir() + u'/';
    SettingsFolder = SettingsDir() + u'/';
    FrameBitmap = TBitmap32();
    BackgroundBitmap = TBitmap32();
    ImageWidth = 240;
    ImageHeight = 600;
    MeterSettings.GraphicPath = U(ExeFolder + QStringLiteral("/graphic.bmp"));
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

  TBitmap32& Surface() { return Form1->Image1->Bitmap(); }
};
