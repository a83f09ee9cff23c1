#pragma once
#include <QColor>

#include "platform/user_interface.h"

class QtUserInterface : public UserInterface {
 public:
  void MessageBox(const QString& text, const QString& caption) override;
  void ErrorReport(const QString& text, const QString& caption) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
  bool ChooseColor(uint32_t& colour) override;
  bool ChooseFile(const FileDialogRequest& request, QString& path) override;
  bool ShellOpen(const QString& target) override;
  bool ShellExplore(const QString& folder) override;
  [[noreturn]] void EndProcess() override;

  // "desc|patterns|desc|patterns" to Qt name filters ("desc (p1 p2)"), each
  // pattern matching without regard to case.
  static QStringList NameFilters(const QString& filter);
  // The descriptions of the same filter, as written (surrounding blanks dropped).
  static QStringList FilterDescriptions(const QString& filter);

 private:
  QColor lastColour_ = Qt::black;
};
