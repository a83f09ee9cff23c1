#pragma once
#include <QApplication>
#include <functional>

// The application object: an error that escapes an event handler is shown as
// the error report that main hands it, and the program goes on.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  void SetErrorReport(std::function<void(const QString&)> report) { report_ = std::move(report); }

 private:
  // Settles what Qt reads while the application starts; returns `argc`.
  static int& Prepared(int& argc);

  std::function<void(const QString&)> report_;
};
