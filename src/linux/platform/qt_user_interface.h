#pragma once
#include <QColor>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <memory>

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
  // The number format is asked for with every capture block. It is taken
  // from the locale once and kept until the application hears of a locale
  // change (QEvent::LocaleChange, as widgets learn of one), the way a
  // Windows program keeps its format settings until the system announces a
  // change: a block asks the toolkit nothing.
  class LocaleWatch : public QObject {
   public:
    explicit LocaleWatch(bool& stale) : stale_(stale) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    bool& stale_;
  };
  bool formatStale_ = true;
  std::unique_ptr<LocaleWatch> localeWatch_;
  voxa::NumberFormat format_;
};
