// The real program where it finds no X11 display: DISPLAY unset, naming a
// display that does not exist, or a Wayland session without XWayland. It
// must say so on stderr and as a desktop notification where the session has
// a notification service, end with status 1 instead of an abort, and write
// nothing: no settings folder, no pictures.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>

namespace {

const QString kNeeds =
    QStringLiteral("Corvane Voice Meter needs an X11 display (XWayland under Wayland), but ");

// A display number that no X server on this machine has taken.
QString UnusedDisplay() {
  for (int n = 480; n < 1000; ++n)
    if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
        !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
      return QStringLiteral(":%1").arg(n);
  return {};
}

bool IsEmptyFolder(const QString& path) {
  return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
}

// One run of build/voxa with a home and a settings root of its own, both
// empty, and no X display unless the test names one.
class NoDisplayRun {
 public:
  NoDisplayRun() {
    QDir().mkpath(ConfigHome());
    QDir().mkpath(Home());
    QDir().mkpath(RuntimeDir());
    environment_ = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                             "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"})
      environment_.remove(name);
    environment_.insert("XDG_CONFIG_HOME", ConfigHome());
    environment_.insert("HOME", Home());
    // A runtime folder with no bus in it: the session has no bus unless the
    // test gives it one.
    environment_.insert("XDG_RUNTIME_DIR", RuntimeDir());
  }
  QString ConfigHome() const { return root_.path() + "/config"; }
  QString Home() const { return root_.path() + "/home"; }
  QString RuntimeDir() const { return root_.path() + "/run"; }
  void Set(const QString& name, const QString& value) { environment_.insert(name, value); }

  // Runs the program to its end, serving the test's event loop meanwhile (a
  // notification service in this process answers through it) unless
  // `serveEvents` is false. False if it has not ended within `timeoutMs`.
  bool Run(int timeoutMs = 20000, bool serveEvents = true) {
    process_.setProcessEnvironment(environment_);
    QEventLoop loop;
    QObject::connect(&process_, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process_.start(QStringLiteral(VOXA_BUILD_DIR "/voxa"), QStringList());
    if (process_.waitForStarted(5000)) {
      if (serveEvents) loop.exec();
      else process_.waitForFinished(timeoutMs);
    }
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
      return false;
    }
    stderr_ = QString::fromLocal8Bit(process_.readAllStandardError());
    return true;
  }
  QString Stderr() const { return stderr_; }

  // Ended with status 1 of its own accord, having said `problem`, and left
  // the settings root and the home folder empty.
  void ExpectRefusedStart(const QString& problem) {
    EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit) << "crashed or aborted; stderr:\n" << qPrintable(stderr_);
    EXPECT_EQ(process_.exitCode(), 1) << qPrintable(stderr_);
    EXPECT_TRUE(stderr_.contains(kNeeds + problem + u'.')) << qPrintable(stderr_);
    EXPECT_FALSE(stderr_.contains("einstall")) << qPrintable(stderr_);
    EXPECT_TRUE(IsEmptyFolder(ConfigHome())) << "written under XDG_CONFIG_HOME: "
                                             << qPrintable(QDir(ConfigHome()).entryList().join(' '));
    EXPECT_TRUE(IsEmptyFolder(Home())) << "written under HOME: " << qPrintable(QDir(Home()).entryList().join(' '));
  }

 private:
  QTemporaryDir root_;
  QProcessEnvironment environment_;
  QProcess process_;
  QString stderr_;
};

TEST(NoDisplay, EndsWithAMessageAndWritesNothing) {
  const QString unused = UnusedDisplay();
  ASSERT_FALSE(unused.isEmpty());
  const struct {
    const char* name;
    QStringList environment;
    QString problem;
  } cases[] = {
      {"DISPLAY unset", {}, "DISPLAY is not set"},
      {"DISPLAY names no server", {"DISPLAY=" + unused}, "the display \"" + unused + "\" could not be opened"},
      {"Wayland without XWayland",
       {"WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland"},
       "DISPLAY is not set: this Wayland session runs no XWayland"},
      {"Wayland asked of Qt, without XWayland",
       {"WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland", "QT_QPA_PLATFORM=wayland"},
       "DISPLAY is not set: this Wayland session runs no XWayland"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NoDisplayRun run;
    for (const QString& entry : c.environment) run.Set(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    ASSERT_TRUE(run.Run()) << "still running";
    run.ExpectRefusedStart(c.problem);
  }
}

// A private session bus, with no service on it that could be started.
class SessionBus {
 public:
  SessionBus() {
    const QString config = folder_.path() + "/bus.conf";
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:path=%1/bus</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\">"
                              "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                              "<allow own=\"*\"/></policy></busconfig>")
                   .arg(folder_.path())
                   .toUtf8());
    file.close();
    daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
    while (daemon_.waitForReadyRead(10000)) {
      address_ += QString::fromUtf8(daemon_.readAllStandardOutput());
      if (address_.contains(u'\n')) break;
    }
    address_ = address_.trimmed();
    if (address_.isEmpty()) error_ = QString::fromLocal8Bit(daemon_.readAllStandardError()) + daemon_.errorString();
  }
  ~SessionBus() {
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
    daemon_.waitForFinished(5000);
  }
  QString Address() const { return address_; }
  // Why the bus did not start.
  QString Error() const { return error_; }

 private:
  // A path with no character that a bus address would have to escape.
  QTemporaryDir folder_{QDir::tempPath() + "/voxa-bus-XXXXXX"};
  QProcess daemon_;
  QString address_;
  QString error_;
};

// The test's own notification service: it records what it is asked to show.
class NotificationRecorder : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  int calls = 0;
  QString appName, icon, summary, body;
  QVariantMap hints;

 public Q_SLOTS:
  uint Notify(const QString& app, uint /*replaces*/, const QString& iconName, const QString& summaryText,
              const QString& bodyText, const QStringList& /*actions*/, const QVariantMap& hintMap,
              int /*expire*/) {
    ++calls;
    appName = app;
    icon = iconName;
    summary = summaryText;
    body = bodyText;
    hints = hintMap;
    return uint(calls);
  }
};

TEST(NoDisplay, NotifiesTheSessionsNotificationService) {
  SessionBus bus;
  ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start: " << qPrintable(bus.Error());
  NotificationRecorder recorder;
  {
    QDBusConnection service = QDBusConnection::connectToBus(bus.Address(), "notification-service");
    ASSERT_TRUE(service.isConnected()) << qPrintable(service.lastError().message());
    ASSERT_TRUE(service.registerObject("/org/freedesktop/Notifications", &recorder, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));

    NoDisplayRun run;
    run.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    ASSERT_TRUE(run.Run()) << "still running";
    run.ExpectRefusedStart("DISPLAY is not set");
  }
  QDBusConnection::disconnectFromBus("notification-service");

  EXPECT_EQ(recorder.calls, 1);
  EXPECT_EQ(recorder.appName, "Corvane Voice Meter");
  EXPECT_EQ(recorder.summary, "Corvane Voice Meter needs an X11 display");
  EXPECT_EQ(recorder.body,
            "Start it in an X11 session, or in a Wayland session with XWayland. DISPLAY is not set.");
  EXPECT_EQ(recorder.icon, "voxa");
  EXPECT_EQ(recorder.hints.value("desktop-entry").toString(), VOXA_APP_ID);
}

TEST(NoDisplay, EndsWhenTheBusHasNoNotificationService) {
  SessionBus bus;
  ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start: " << qPrintable(bus.Error());
  NoDisplayRun run;
  run.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address());
  // The program's own wait for the service is short; this only catches a
  // program that waits for ever.
  ASSERT_TRUE(run.Run(15000)) << "still running";
  run.ExpectRefusedStart("DISPLAY is not set");
}

// A service that takes the call and never answers (this process serves no
// events while the program runs) holds the program no longer than its own
// short wait.
TEST(NoDisplay, EndsWhenTheNotificationServiceDoesNotAnswer) {
  SessionBus bus;
  ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start: " << qPrintable(bus.Error());
  NotificationRecorder recorder;
  {
    QDBusConnection service = QDBusConnection::connectToBus(bus.Address(), "silent-service");
    ASSERT_TRUE(service.registerObject("/org/freedesktop/Notifications", &recorder, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));
    NoDisplayRun run;
    run.Set("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    ASSERT_TRUE(run.Run(15000, false)) << "still running";
    run.ExpectRefusedStart("DISPLAY is not set");
  }
  QDBusConnection::disconnectFromBus("silent-service");
}

}  // namespace

#include "no_display_live_test.moc"
