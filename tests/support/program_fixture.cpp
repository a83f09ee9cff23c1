/*
 * Builds the program's model, main window and dialog around a scripted user interface and scripted
 * sound input, and lets tests drive them inside temporary folders. The constructor connects the
 * objects and sets the globals Form1 and Form2; SetUp then points XDG_CONFIG_HOME at the test's
 * folder, and Start runs the program's own start-up through FormCreate. Flags, pictures and
 * settings that start-up should see must be in place before Start. The globals and the environment
 * belong to the whole process, so only one fixture can be in use at a time.
 */
#include "support/program_fixture.h"

#include "shell/globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>

ProgramFixture::ProgramFixture(voxa::WaveInput* input) {
  // One scripted input device unless the test says otherwise.
  waveIn.devices = {u"Scripted Microphone"};
  model = std::make_unique<voxa::TForm1>(voxa::Form1Parts{ui, windows, files, pictures, input ? *input : waveIn,
                                                          MeterSettings, paths, target, file, LevelTable});
  form1 = std::make_unique<Form1Window>(*model);
  model->Bind(form1.get());
  windows.SetMainWindow(form1.get());
  form2 = std::make_unique<TForm2>(model->Form2, form1.get());
  Form1 = form1.get();
  Form2 = form2.get();
}

ProgramFixture::~ProgramFixture() {
  // The reverse of the constructor: the dialog was built on the main window and goes first, then
  // the references to the window are cleared, and only then is the window destroyed.
  form2.reset();
  windows.SetMainWindow(nullptr);
  model->Bind(nullptr);
  form1.reset();
}

void ProgramFixture::SetUp() {
  ASSERT_TRUE(root_.isValid());
  oldConfigHome_ = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", ConfigHome().toUtf8());
  QDir().mkpath(ConfigHome());
  QDir().mkpath(ExeDir());
}

void ProgramFixture::TearDown() { qputenv("XDG_CONFIG_HOME", oldConfigHome_); }

void ProgramFixture::WriteIni(const QString& content) {
  QDir().mkpath(SettingsDir());
  QFile file(IniFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content.toUtf8());
}

QString ProgramFixture::ReadIni() const {
  QFile file(IniFile());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QString ProgramFixture::PlacePicture(const QString& asset, const QString& destination) const {
  QDir().mkpath(QFileInfo(destination).path());
  // QFile::copy does not overwrite, so an earlier picture at this path would otherwise stay.
  QFile::remove(destination);
  QFile::copy(QStringLiteral(VOXA_SOURCE_DIR "/assets/") + asset, destination);
  return destination;
}

void ProgramFixture::SaveSettings() {
  Translating([&] { file.Save(MeterSettings, Form2->Model().LockSet.Checked(), windows.MainWindowPosition()); });
}

void ProgramFixture::ResetStoredDevice() {
  Translating([&] { file.ResetStoredDevice(); });
}

QStringList ProgramFixture::InputDeviceNames() {
  QStringList names;
  for (const std::u16string& name : model->TheCapture().DeviceNames()) names << Q(name);
  return names;
}

void ProgramFixture::StartCapture() {
  Translating([&] { model->TheCapture().Start(); });
}

bool ProgramFixture::Start(const QStringList& arguments) {
  if (makeSettingsFolder) {
    QDir().mkpath(SettingsDir());
  } else if (!settingsFolderCanBeMade) {
    // A file where the folder would start: the start-up cannot make it.
    QDir().mkpath(ConfigHome());
    // A regular file in place of a parent folder stops the creation for every user, whereas
    // missing permissions would not stop root.
    QFile blocker(ConfigHome() + "/Fernhollow");
    if (!blocker.exists() && blocker.open(QIODevice::WriteOnly)) blocker.close();
  }
  if (copyDefaultPicture) {
    const QString source = QStringLiteral(VOXA_SOURCE_DIR "/assets/graphic.bmp");
    // A graphic.bmp that the test has already put there is kept, because the copy fails on an
    // existing file.
    if (QFile::exists(source)) QFile::copy(source, ExeDir() + "/graphic.bmp");
  }
  std::vector<std::u16string> given;
  for (const QString& argument : arguments) given.push_back(U(argument));
  try {
    Translating([&] { model->FormCreate(given); });
  } catch (const ProcessEnded&) {
    // False means only that start-up ended the process. A ProgramError is reported through ui and
    // still gives true, so tests for it look at the recorded events.
    return false;
  } catch (const ProgramError& error) {
    ReportError(ui, kApplicationTitle, error.Message());
  }
  return true;
}

bool ProgramFixture::RightClickAndRun(const std::function<void()>& whileOpen) {
  bool shown = false;
  // Queued before the click because the dialog runs its own event loop inside sendEvent; the timer
  // fires in that loop, with the dialog up.
  QTimer::singleShot(0, Form2, [&] {
    shown = Form2->isVisible();
    whileOpen();
    if (Form2->isVisible()) {
      ADD_FAILURE() << "the dialog was left open";
      // Ends the dialog's loop, so that a callback that forgot to close it fails the test instead
      // of hanging it.
      Form2->done(QDialog::Rejected);
    }
  });
  QWidget* picture = Form1->Image1;
  const QPointF at(picture->width() / 2.0, picture->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, picture->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(picture, &press);
  // The last button argument is the state after the event: the right button is down for the press
  // and no button for the release.
  QMouseEvent release(QEvent::MouseButtonRelease, at, picture->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(picture, &release);
  return shown;
}
