// The lock's check box: the core decides, the dialog shows the outcome.
#include "core/settings/settings_lock.h"
#include "platform/core_bridge.h"
#include "settings/form2.h"
#include "settings/meter_settings.h"

void TForm2::LockSetMouseUp() {
  const voxa::LockOutcome outcome = voxa::ToggleLock(MeterSettings, CoreUI());
  LockSet->setChecked(outcome.checked);
  if (outcome.panelsEnabled) {
    Panel2->setEnabled(*outcome.panelsEnabled);
    ComboBox1->setEnabled(*outcome.panelsEnabled);
  }
}
