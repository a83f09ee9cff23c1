// The main window's model on the scripted platform: its start-up in order,
// the background picture with its boxes, the window's size, the capture's
// steps and the mouse commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/text.h"
#include "core/display/picture_geometry.h"
#include "core/display/placement.h"
#include "core/forms/form1.h"
#include "core/platform/scripted_file_system.h"
#include "core/platform/scripted_picture_decoder.h"
#include "core/platform/scripted_user_interface.h"
#include "core/platform/scripted_wave_input.h"
#include "core/platform/scripted_window_system.h"

namespace voxa {
namespace {

using Event = ScriptedUserInterface::Event;
const std::u16string kPictureCaption = u" VOXA Meter Error";
const Event kPictureError{Event::Message,
                          u"Error in the background image file, or file not found.\n\r\n\rThe default image will be used.",
                          kPictureCaption,
                          {}};

// Logs each call as one text in order of arrival, so a test can look for a size such as "client
// 238x600" or check what came first and last.
struct View : Form1View {
  std::vector<std::string> log;
  void SetBorderless(bool borderless) override { log.push_back(borderless ? "borderless" : "framed"); }
  void SetCaption(const std::u16string& caption) override { log.push_back("caption " + ToUtf8(caption)); }
  void SetClientSize(int w, int h) override { log.push_back("client " + std::to_string(w) + "x" + std::to_string(h)); }
  void SetPictureSize(int w, int h) override {
    log.push_back("picture " + std::to_string(w) + "x" + std::to_string(h));
  }
};

// One colour throughout, so a single pixel tells which picture was loaded, even after stretching.
Bitmap32 Picture(int w, int h, uint32_t colour) {
  Bitmap32 picture(w, h);
  picture.FillRect(0, 0, w, h, colour);
  return picture;
}

class Form1Model : public ::testing::Test {
 protected:
  Form1Model() {
    files.commonAppDataFolder = u"/home/u/.config";
    files.executableFolder = u"/opt/voxa/";
    wave.devices = {u"Mic A"};
    // The default in a new settings file: the program's folder and "graphic.bmp".
    pictures.files[u"/opt/voxa//graphic.bmp"] = Picture(240, 600, 0xFF102030);
    // FormCreate reports to the view, so the view has to be bound before Start.
    form.Bind(&view);
  }
  void Start(const std::vector<std::u16string>& arguments = {}) { form.FormCreate(arguments); }

  ScriptedFileSystem files;
  ScriptedUserInterface ui;
  ScriptedWindowSystem windows;
  ScriptedWaveInput wave;
  ScriptedPictureDecoder pictures;
  SettingsPaths paths;
  TargetWindow target;
  SettingsFile file{files, ui, windows, paths};
  MeterSettings settings;
  LevelTable table;
  // Built from the objects above it, which must therefore be declared first and outlive it.
  TForm1 form{{ui, windows, files, pictures, wave, settings, paths, target, file, table}};
  View view;
};

TEST_F(Form1Model, StartUpSettlesThePathsMakesTheFolderAndStartsCapture) {
  files.files[u"/opt/voxa/Basic.bmp"] = "BM";
  files.files[u"/opt/voxa/VOXA RADIO.jpg"] = "JPEG";
  Start({u"Notepad", u"10", u"20"});
  EXPECT_EQ(paths.settingsFolder, u"/home/u/.config/Fernhollow/Corvane/");
  EXPECT_EQ(paths.exeFolder, u"/opt/voxa/");
  EXPECT_EQ(paths.iniPath, u"/home/u/.config/Fernhollow/Corvane//voxa.ini");
  EXPECT_TRUE(files.Exists(u"/home/u/.config/Fernhollow/Corvane"));
  // The presets that lie beside the program, and only those.
  EXPECT_TRUE(files.IsFile(u"/home/u/.config/Fernhollow/Corvane/Basic.bmp"));
  EXPECT_TRUE(files.IsFile(u"/home/u/.config/Fernhollow/Corvane/VOXA RADIO.jpg"));
  // Nothing named VOXA.bmp lies beside the program in this test, so a preset that is missing there
  // is passed over.
  EXPECT_FALSE(files.IsFile(u"/home/u/.config/Fernhollow/Corvane/VOXA.bmp"));
  EXPECT_EQ(target, (TargetWindow{u"Notepad", 10, 20}));
  EXPECT_EQ(settings.CalText, u"-4");
  EXPECT_EQ(settings.GraphicPath, u"/opt/voxa//graphic.bmp");
  EXPECT_EQ(wave.calls, (std::vector<std::string>{"check 0", "open 0", "queue", "queue", "queue", "start"}));
  EXPECT_EQ(wave.Queued(), 3u);
  EXPECT_EQ(table[kLevelTableTop], 510) << "the level table is built";
  // No window titled Notepad exists here, so the offsets 10 and 20 do not move the window.
  EXPECT_EQ(windows.mainWindow, (Point{200, 200}));
  EXPECT_EQ(view.log.front(), "framed");
  EXPECT_EQ(view.log.back(), "caption VOXA");
  EXPECT_EQ(form.Image1.Width, 240);
  EXPECT_NE(std::find(view.log.begin(), view.log.end(), "client 238x600"), view.log.end())
      << "a framed window's client area is 2 pixels narrower";
  EXPECT_EQ(form.Image1.Bitmap.Pixel(0, 0), 0xFF102030u);
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(Form1Model, ABorderlessMeterSeesThroughTheKeyColour) {
  for (const bool borderless : {false, true}) {
    // Normal gives the key under which the scripted file system keeps a path, so the doubled slash
    // in the settings path still finds this file.
    files.files[ScriptedFileSystem::Normal(u"/home/u/.config/Fernhollow/Corvane//voxa.ini")] =
        borderless ? "[Form]\nborderless=1\n" : "[Form]\nborderless=0\n";
    view.log.clear();
    // The same form starts twice, framed and then borderless, so the second start has to switch
    // the see-through colour on.
    Start();
    EXPECT_EQ(windows.seeThrough, borderless);
    if (borderless) EXPECT_EQ(windows.keyColour, kKeyColour);
    EXPECT_EQ(view.log.front(), borderless ? "borderless" : "framed");
  }
}

TEST_F(Form1Model, NoConfigurationFolderMakesNoFolder) {
  // With an empty base, a folder built from it would land at the root, which is the path checked
  // below.
  files.commonAppDataFolder = u"";
  Start();
  EXPECT_FALSE(files.Exists(u"/Fernhollow"));
}

TEST_F(Form1Model, BrokenPictureFallsBackToTheDefaultWithItsBox) {
  // The fallback asks for this path, spelled unlike the one a new settings file names. The fixture
  // has only the latter, so green pixels can come from the fallback alone.
  pictures.files[u"/opt/voxa/Graphic.bmp"] = Picture(512, 512, 0xFF00FF00);
  Start();
  ui.Clear();
  // An entry without a picture stands for a file that is there but cannot be decoded.
  pictures.files[u"/pics/broken.jpg"] = std::nullopt;
  pictures.loads.clear();
  settings.WindowSizePercent = 150;
  form.LoadBackground(u"/pics/broken.jpg");
  EXPECT_EQ(pictures.loads, (std::vector<std::string>{"jpeg /pics/broken.jpg", "picture /opt/voxa/Graphic.bmp"}));
  EXPECT_EQ(ui.events, std::vector<Event>{kPictureError});
  // The 150 percent set above goes back to 100, so the default picture appears at its own size.
  EXPECT_EQ(settings.WindowSizePercent, 100);
  EXPECT_EQ(form.BackgroundBitmap.Pixel(0, 0), 0xFF00FF00u);
}

TEST_F(Form1Model, NoDefaultPictureEndsTheProgramWithBothBoxes) {
  Start();
  ui.Clear();
  // The fixture has no picture at the fallback path, so the second load fails too. The end of the
  // process arrives as an exception.
  EXPECT_THROW(form.LoadBackground(u"/pics/missing.bmp"), ProcessEnded);
  EXPECT_EQ(ui.events, (std::vector<Event>{kPictureError,
                                           {Event::Message,
                                            u"Default Image /opt/voxa/Graphic.bmp file not found.\n\r\n\rThe program "
                                            u"will close.",
                                            kPictureCaption,
                                            {}},
                                           {Event::End, {}, {}, {}}}));
}

TEST_F(Form1Model, SizePercentStretchesThePictureAndDragKeepsItsAspect) {
  Start();
  settings.WindowSizePercent = 50;
  view.log.clear();
  windows.shownAreas.clear();
  form.ReloadBackground();
  EXPECT_EQ(form.Image1.Width, 120);
  EXPECT_EQ(form.Image1.Height, 300);
  // The far corner of the 120 by 300 result, half of 240 by 600. Its colour shows that stretching
  // reached the last column and row.
  EXPECT_EQ(form.Image1.Bitmap.Pixel(119, 299), 0xFF102030u);
  EXPECT_EQ(windows.shownAreas.back(), (Rect{0, 0, 120, 300}));
  EXPECT_NE(std::find(view.log.begin(), view.log.end(), "client 118x300"), view.log.end());

  // The user drags the frame: the percentage from the bitmap's height, the
  // new size from the client height before the drag.
  int w = 0, h = 0;
  bool resize = true;
  // The expected size comes from SizeAfterDrag itself, so this checks which heights FormCanResize
  // passes on and where the result goes, not the arithmetic.
  const DraggedSize expected = SizeAfterDrag(300, 300, 240, 600);
  form.FormCanResize(300, w, h, resize);
  EXPECT_EQ(settings.WindowSizePercent, expected.percent);
  EXPECT_EQ(form.Image1.Width, expected.width);
  settings.Borderless = true;
  // A value the drag would overwrite if it were handled.
  settings.WindowSizePercent = 77;
  form.FormCanResize(300, w, h, resize);
  EXPECT_EQ(settings.WindowSizePercent, 77) << "a borderless window is not dragged larger";
}

TEST_F(Form1Model, BlocksAreMeasuredDrawnAndShownAndTheWindowSitsOnItsTarget) {
  const WindowId notepad = windows.Add(u"Notepad", {300, 100, 700, 500});
  (void)notepad;
  Start({u"Notepad", u"5", u"-7"});
  // Set after Start, which fills the box with the loaded calibration. The block reads 0 from it,
  // and the label then shows 0 dB.
  form.Form2.Edit1.SetText(u"0");
  windows.shownAreas.clear();
  std::vector<int16_t> samples;
  // The right samples are negative and twice as large, so peakR can exceed peakL only if the
  // magnitude is measured.
  for (int i = 0; i < 1452; ++i) samples.insert(samples.end(), {int16_t(8000), int16_t(-16000)});
  ASSERT_TRUE(wave.Fill(samples));
  EXPECT_GT(form.peakL, 0);
  EXPECT_GT(form.peakR, form.peakL);
  EXPECT_FALSE(windows.shownAreas.empty()) << "the changed areas are shown";
  // The target's corner at 300, 100 plus the offsets 5 and -7.
  EXPECT_EQ(windows.mainWindow, (Point{305, 93}));
  EXPECT_EQ(form.Form2.Label14.Text(), u"0 dB");
  EXPECT_EQ(wave.Queued(), 3u) << "the block is queued again";
}

TEST_F(Form1Model, MouseCommandsDragOrRunTheDialog) {
  Start();
  windows.log.clear();
  form.Image1MouseDown(MouseButton::Left);
  form.Image1MouseDown(MouseButton::Middle);
  EXPECT_EQ(windows.log, std::vector<std::string>{"drag"});
  EXPECT_TRUE(form.canResizeAttached);

  // Plays the user inside ShowModal: notes whether resizing is attached, types 50 and clicks OK.
  struct DialogView : Form2View {
    TForm1* form1;
    bool open = false;
    // Starts as true, so the check below fails if the dialog was not shown at all.
    bool attachedWhileOpen = true;
    void ShowModal() override {
      open = true;
      attachedWhileOpen = form1->canResizeAttached;
      form1->Form2.Edit3.SetText(u"50");
      form1->Form2.Button1.Click();
    }
    void EndModal(ModalResult) override { open = false; }
    bool Visible() const override { return open; }
  } dialog;
  dialog.form1 = &form;
  form.Form2.Bind(&dialog);
  form.Image1MouseDown(MouseButton::Right);
  EXPECT_FALSE(dialog.attachedWhileOpen);
  EXPECT_TRUE(form.canResizeAttached);
  EXPECT_EQ(settings.WindowSizePercent, 50);
  EXPECT_EQ(form.Image1.Height, 300) << "the meter takes on the dialog's size";
  EXPECT_TRUE(files.IsFile(paths.iniPath)) << "OK saves";
}

// A desktop that never focuses the new window never activates it: the
// loaded calibration must meter from the first block all the same.
TEST_F(Form1Model, TheLoadedCalibrationMetersBeforeAnyActivation) {
  struct Case {
    const char* file;
    std::u16string cal, decay, headroom;
  } const cases[] = {
      {"", u"-4", u"4", u"4 dB"},  // a first run: the defaults
      {"[Form]\ncal=-7\ndecay=3\n", u"-7", u"3", u"7 dB"},
      {"[Form]\ncal=\ndecay=\n", u" 0", u"2", u"0 dB"},  // empty texts get their start-up values
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    files.files[ScriptedFileSystem::Normal(u"/home/u/.config/Fernhollow/Corvane//voxa.ini")] = c.file;
    // FormActivate is not called, so the boxes can have been filled by FormCreate alone. The
    // headroom is the calibration with its sign turned: -7 gives 7 dB.
    Start();
    EXPECT_EQ(form.Form2.Edit1.Text(), c.cal);
    EXPECT_EQ(form.Form2.Edit2.Text(), c.decay);
    ASSERT_TRUE(wave.Fill(std::vector<int16_t>(2904, 6554)));
    EXPECT_EQ(form.Form2.Label14.Text(), c.headroom) << "the first block read the calibration";
  }
}

TEST_F(Form1Model, ActivationFillsTheCalibrationF1OpensHelpAndClosingSaves) {
  Start();
  // Changed after Start, so the boxes can take these texts only from FormActivate.
  settings.CalText = u"-7";
  settings.DecayText = u"3";
  form.FormActivate();
  EXPECT_EQ(form.Form2.Edit1.Text(), u"-7");
  EXPECT_EQ(form.Form2.Edit2.Text(), u"3");
  ui.Clear();
  // Return comes first to show that it opens nothing: the one event belongs to F1.
  form.FormKeyUp(kVkReturn);
  form.FormKeyUp(kVkF1);
  EXPECT_EQ(ui.events, (std::vector<Event>{{Event::Open, u"/opt/voxa//Help/index.html", {}, {}}}));
  // Starts as false, so FormCloseQuery has to allow the closing itself.
  bool canClose = false;
  form.FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  // The position at closing, not the one from start-up, must reach the file as left and top.
  windows.mainWindow = {40, 50};
  form.FormClose();
  std::string ini;
  ASSERT_EQ(files.ReadFile(paths.iniPath, ini), FileRead::Read);
  EXPECT_NE(ini.find("left=40"), std::string::npos) << ini;
  EXPECT_NE(ini.find("top=50"), std::string::npos) << ini;
}

}  // namespace
}  // namespace voxa
