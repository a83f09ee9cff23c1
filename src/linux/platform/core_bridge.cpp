/*
 * Serves the core's requests for opening files and folders, timers and number formatting with Qt.
 * Text crosses through Q, and each result is turned into the core's own type.
 */
#include "platform/core_bridge.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "platform/user_interface.h"

namespace {

class QtTimer : public voxa::Timer {
 public:
  // The connection ends with timer_, so the callback cannot fire once this object is destroyed.
  explicit QtTimer(std::function<void()> tick) { QObject::connect(&timer_, &QTimer::timeout, std::move(tick)); }
  // Ticks repeat every ms milliseconds until Stop; starting a running timer restarts its interval.
  void Start(int ms) override { timer_.start(ms); }
  void Stop() override { timer_.stop(); }
  bool Running() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

// Existence is checked only after opening has failed, to tell a missing file from one that nothing
// could open.
voxa::ShellResult UserInterfaceBridge::ShellOpen(const std::u16string& target) {
  if (ui_.ShellOpen(Q(target))) return voxa::ShellResult::Opened;
  return QFileInfo(Q(target)).exists() ? voxa::ShellResult::NoOpener : voxa::ShellResult::NotFound;
}

voxa::ShellResult UserInterfaceBridge::ShellExplore(const std::u16string& folder) {
  if (ui_.ShellExplore(Q(folder))) return voxa::ShellResult::Opened;
  return QFileInfo(Q(folder)).exists() ? voxa::ShellResult::NoOpener : voxa::ShellResult::NotFound;
}

std::unique_ptr<voxa::Timer> UserInterfaceBridge::CreateTimer(std::function<void()> onTick) {
  return std::make_unique<QtTimer>(std::move(onTick));
}

voxa::NumberFormat UserInterfaceBridge::UserNumberFormat() {
  const QLocale locale;
  voxa::NumberFormat format;
  format.decimalPoint = locale.decimalPoint().front().unicode();
  // front() needs a non-empty string, so a locale without a group separator gets a comma.
  format.groupSeparator = locale.groupSeparator().isEmpty() ? u',' : locale.groupSeparator().front().unicode();
  format.minusSign = locale.negativeSign().front().unicode();
  format.plusSign = locale.positiveSign().front().unicode();
  return format;
}
