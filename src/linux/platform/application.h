#pragma once
#include <QApplication>

// The application object: an error that escapes an event handler is shown as
// the platform's error report and the program goes on.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  // Settles what Qt reads while the application starts; returns `argc`.
  static int& Prepared(int& argc);
};
