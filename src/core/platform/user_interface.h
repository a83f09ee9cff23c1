#pragma once
// Everything the program shows or asks outside its own two windows, its
// timers and its ending, so that tests can script the answers and read back
// exactly which boxes appeared, with which texts, in which order.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace voxa {

struct FileDialogRequest {
  // "description|patterns|description|patterns"; the front end turns it into
  // its own name filters.
  std::u16string filter;
  std::u16string initialFolder;
  std::u16string defaultExtension;
  bool operator==(const FileDialogRequest&) const = default;
};

enum class ShellResult {
  Opened,
  NotFound,  // the local file or folder is not there
  NoOpener,  // it is there, but no program could be started to open it
};

// How the user writes numbers: the calibration box reads and the headroom
// label shows them this way.
struct NumberFormat {
  char16_t decimalPoint = u'.';
  char16_t groupSeparator = u',';
  char16_t minusSign = u'-';
  char16_t plusSign = u'+';
  bool operator==(const NumberFormat&) const = default;
};

class Timer {
 public:
  virtual ~Timer() = default;
  // (Re)starts: the tick runs every `intervalMs` on the user-interface
  // thread until Stop.
  virtual void Start(int intervalMs) = 0;
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Modal box with one OK button and no icon.
  virtual void MessageBox(const std::u16string& text, const std::u16string& caption) = 0;
  // The application's report of an error that escaped a handler: a modal box
  // with an error icon and one OK button.
  virtual void ErrorReport(const std::u16string& text, const std::u16string& caption) = 0;
  // Modal prompt with one entry field that hides what is typed, OK and
  // Cancel. False when cancelled; `value` then stays unchanged.
  virtual bool InputQuery(const std::u16string& caption, const std::u16string& prompt,
                          std::u16string& value) = 0;
  // Colour dialog. Starts with the colour last picked in it (black the first
  // time); on OK stores the pick in `colour` as 0x00BBGGRR and returns true.
  virtual bool ChooseColor(uint32_t& colour) = 0;
  // File-open dialog; on OK stores the chosen full path and returns true. A
  // typed name need not exist.
  virtual bool ChooseFile(const FileDialogRequest& request, std::u16string& path) = 0;
  // A file or web address to the desktop's default opener; a folder to the
  // file manager.
  virtual ShellResult ShellOpen(const std::u16string& target) = 0;
  virtual ShellResult ShellExplore(const std::u16string& folder) = 0;

  // Ends the process at once with exit code 0; nothing else runs.
  [[noreturn]] virtual void EndProcess() = 0;
  // Ends the message loop once the handlers now running have returned.
  virtual void Terminate() = 0;

  virtual std::unique_ptr<Timer> CreateTimer(std::function<void()> onTick) = 0;
  virtual NumberFormat UserNumberFormat() = 0;
};

// Thrown by a scripted EndProcess so a test can watch the program "end"
// without losing the test process. Never derived from std::exception: the
// error report must not catch it.
struct ProcessEnded {};

// An error raised by the program that no handler catches; the application's
// error report shows its message.
class ProgramError {
 public:
  explicit ProgramError(std::u16string message) : message_(std::move(message)) {}
  const std::u16string& Message() const { return message_; }

 private:
  std::u16string message_;
};

}  // namespace voxa
