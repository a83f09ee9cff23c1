// The lock on the calibration: a password chosen when locking is needed to
// release it. Nothing is written here; the next save stores the state.
#include "platform/platform.h"
#include "settings/form2.h"
#include "settings/meter_settings.h"

void TForm2::LockSetMouseUp() {
  QString answer;
  if (!MeterSettings.Locked) {
    // A cancelled prompt and an empty answer both leave the lock off.
    if (!UI().InputQuery(QStringLiteral("LOCK Settings"),
                         QStringLiteral("Enter password required to unlock"), answer) ||
        answer.isEmpty()) {
      LockSet->setChecked(false);
      return;
    }
    MeterSettings.Locked = true;
    MeterSettings.Password = U(answer);
    LockSet->setChecked(true);
    Panel2->setEnabled(false);
    ComboBox1->setEnabled(false);
    return;
  }
  const bool answered = UI().InputQuery(QStringLiteral("Unlock Settings"),
                                        QStringLiteral("Enter password to unlock"), answer);
  // A locked file without a password can't be opened here: an empty answer
  // counts as cancelled.
  if (!answered || answer.isEmpty() || U(answer) != MeterSettings.Password) {
    LockSet->setChecked(true);
    return;
  }
  LockSet->setChecked(false);
  MeterSettings.Locked = false;
  Panel2->setEnabled(true);
  ComboBox1->setEnabled(true);
  MeterSettings.Password.clear();
}
