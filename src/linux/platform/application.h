#pragma once
#include <QApplication>
#include <functional>

// What Qt reads from the environment while the application starts, settled
// before it starts (a base class is built before the application object) and
// put back for the programs the meter opens once it has started.
class StartEnvironment {
 protected:
  StartEnvironment();
  void Restore();

 public:
  // The user turned X shared memory off for the toolkit (a display it fails
  // on); the meter's own puts keep off it too.
  bool SharedMemoryRefused() const { return !setShmOff_; }

 private:
  bool setShmOff_ = false;
};

// The application object: an error that escapes an event handler is shown as
// the error report that main hands it, and the program goes on.
class TApplication : public StartEnvironment, public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  void SetErrorReport(std::function<void(const QString&)> report) { report_ = std::move(report); }

 private:
  std::function<void(const QString&)> report_;
};
