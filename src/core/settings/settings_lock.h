#pragma once
// The lock on the calibration: a password chosen when locking is needed to
// release it. Nothing is written here; the next save stores the state.

#include <optional>

#include "core/platform/user_interface.h"
#include "core/settings/meter_settings.h"

namespace voxa {

struct LockOutcome {
  bool checked;                       // the lock's check box
  std::optional<bool> panelsEnabled;  // the calibration panel and device list, when they change
};

// A click on the lock: asks for a new password to lock, or for the password
// to unlock, and says what the dialog shows afterwards.
LockOutcome ToggleLock(MeterSettings& settings, UserInterface& ui);

}  // namespace voxa
