#pragma once
// The core's user interface over the Qt-typed one (QtUserInterface in the
// program, the scripted one in tests), and the conversions between the
// core's text and Qt's.

#include <QCoreApplication>
#include <QString>
#include <cstdlib>

#include "core/platform/user_interface.h"
#include "platform/user_interface.h"

// Unit for unit: QString::fromStdU16String would drop a leading byte-order
// mark, which a settings file may begin with.
inline QString Q(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}
inline std::u16string U(const QString& text) { return text.toStdU16String(); }

// Runs a core routine where the program's handlers expect Qt's error type:
// an error the core raises reaches the application's error report the same
// way as one raised on the Qt side.
template <typename Run>
void Translating(Run run) {
  try {
    run();
  } catch (const voxa::ProgramError& error) {
    throw ProgramError(Q(error.Message()));
  }
}

class UserInterfaceBridge : public voxa::UserInterface {
 public:
  explicit UserInterfaceBridge(::UserInterface& ui) : ui_(ui) {}

  void MessageBox(const std::u16string& text, const std::u16string& caption) override {
    ui_.MessageBox(Q(text), Q(caption));
  }
  void ErrorReport(const std::u16string& text, const std::u16string& caption) override {
    ui_.ErrorReport(Q(text), Q(caption));
  }
  bool InputQuery(const std::u16string& caption, const std::u16string& prompt,
                  std::u16string& value) override {
    QString answer = Q(value);
    if (!ui_.InputQuery(Q(caption), Q(prompt), answer)) return false;
    value = U(answer);
    return true;
  }
  bool ChooseColor(uint32_t& colour) override { return ui_.ChooseColor(colour); }
  bool ChooseFile(const voxa::FileDialogRequest& request, std::u16string& path) override {
    QString chosen;
    if (!ui_.ChooseFile({Q(request.filter), Q(request.initialFolder), Q(request.defaultExtension)},
                         chosen))
      return false;
    path = U(chosen);
    return true;
  }
  voxa::ShellResult ShellOpen(const std::u16string& target) override;
  voxa::ShellResult ShellExplore(const std::u16string& folder) override;
  [[noreturn]] void EndProcess() override {
    ui_.EndProcess();
    std::abort();  // EndProcess does not come back; this only tells the compiler
  }
  void Terminate() override { QCoreApplication::exit(0); }
  std::unique_ptr<voxa::Timer> CreateTimer(std::function<void()> onTick) override;
  voxa::NumberFormat UserNumberFormat() override;

 private:
  ::UserInterface& ui_;
};
