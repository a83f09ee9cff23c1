#pragma once
// Everything the program shows or asks outside its own two windows goes
// through UserInterface, so that tests can script the answers and read back
// exactly which boxes appeared, with which texts, in which order.

#include <QString>
#include <cstdint>
#include <exception>

struct FileDialogRequest {
  // Filter in the "description|patterns|description|patterns" form the dialog
  // is given; the real dialog turns it into name filters.
  QString filter;
  QString initialFolder;
  QString defaultExtension;
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Modal box with one OK button and no icon.
  virtual void MessageBox(const QString& text, const QString& caption) = 0;
  // The application's report of an error that escaped a handler: a modal box
  // with an error icon and one OK button.
  virtual void ErrorReport(const QString& text, const QString& caption) = 0;
  // Modal prompt with one entry field that hides what is typed, OK and Cancel.
  // Returns false when cancelled; `value` then stays unchanged.
  virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
  // Colour dialog. Starts with the colour last picked in it (black the first
  // time); on OK stores the pick in `colour` as 0x00BBGGRR and returns true.
  virtual bool ChooseColor(uint32_t& colour) = 0;
  // File-open dialog; on OK stores the chosen full path and returns true. A
  // typed name need not exist: loading it then reports it as not found.
  virtual bool ChooseFile(const FileDialogRequest& request, QString& path) = 0;
  // Hands a file or a web address to the desktop's default opener. False when
  // a local file is missing or the opener could not be started.
  virtual bool ShellOpen(const QString& target) = 0;
  // Opens a folder in the file manager. False on failure.
  virtual bool ShellExplore(const QString& folder) = 0;
  // Ends the process at once with exit code 0; nothing else runs.
  [[noreturn]] virtual void EndProcess() = 0;
};

// Thrown by the scripted EndProcess so a test can watch the program "end"
// without losing the test process. Never derive it from std::exception: the
// error report must not catch it.
struct ProcessEnded {};

// An error raised by the program that no handler catches; the application's
// error report shows its message.
class ProgramError : public std::exception {
 public:
  explicit ProgramError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
  const QString& Message() const { return message_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};
