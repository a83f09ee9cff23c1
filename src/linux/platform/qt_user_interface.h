#pragma once
#include <QColor>
#include <QLocale>
#include <QStringList>
#include <optional>

#include "core/platform/user_interface.h"

class QtUserInterface : public voxa::UserInterface {
 public:
  void MessageBox(const std::u16string& text, const std::u16string& caption) override;
  void ErrorReport(const std::u16string& text, const std::u16string& caption) override;
  bool InputQuery(const std::u16string& caption, const std::u16string& prompt,
                  std::u16string& value) override;
  bool ChooseColor(uint32_t& colour) override;
  bool ChooseFile(const voxa::FileDialogRequest& request, std::u16string& path) override;
  voxa::ShellResult ShellOpen(const std::u16string& target) override;
  voxa::ShellResult ShellExplore(const std::u16string& folder) override;
  [[noreturn]] void EndProcess() override;
  void Terminate() override;
  std::unique_ptr<voxa::Timer> CreateTimer(std::function<void()> onTick) override;
  voxa::NumberFormat UserNumberFormat() override;

  // "desc|patterns|desc|patterns" to Qt name filters ("desc (p1 p2)"), each
  // pattern matching without regard to case.
  static QStringList NameFilters(const QString& filter);
  // The descriptions of the same filter, as written (surrounding blanks dropped).
  static QStringList FilterDescriptions(const QString& filter);

 private:
  QColor lastColour_ = Qt::black;
  // The number format is asked for with every capture block; the locale's
  // characters come as new strings, so they are taken only when the
  // locale is another than last time.
  std::optional<QLocale> formatLocale_;
  voxa::NumberFormat format_;
};
