#include "core/settings/settings_lock.h"

namespace voxa {

LockOutcome ToggleLock(MeterSettings& settings, UserInterface& ui) {
  std::u16string answer;
  if (!settings.Locked) {
    // A cancelled prompt and an empty answer both leave the lock off.
    if (!ui.InputQuery(u"LOCK Settings", u"Enter password required to unlock", answer) || answer.empty())
      return {false, std::nullopt};
    settings.Locked = true;
    settings.Password = answer;
    return {true, false};
  }
  const bool answered = ui.InputQuery(u"Unlock Settings", u"Enter password to unlock", answer);
  // A locked file without a password can't be opened here: an empty answer
  // counts as cancelled.
  if (!answered || answer.empty() || answer != settings.Password) return {true, std::nullopt};
  settings.Locked = false;
  settings.Password.clear();
  return {false, true};
}

}  // namespace voxa
