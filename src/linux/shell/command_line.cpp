/*
 * Passes text and arguments to the core's parsers and stores the outcome in the target window
 * globals.
 */
#include "shell/command_line.h"

#include "core/base/integer_text.h"
#include "core/settings/command_line.h"
#include "platform/core_bridge.h"
#include "shell/globals.h"

std::optional<int32_t> ReadInteger(const QString& text) { return voxa::ReadInteger(U(text)); }

void ReadCommandLine(const QStringList& arguments) {
  std::vector<std::u16string> given;
  for (const QString& argument : arguments) given.push_back(U(argument));
  // Starts from the current globals, so whatever the core leaves untouched is written back
  // unchanged.
  voxa::TargetWindow target{U(TargetWindowTitle), TargetOffsetX, TargetOffsetY};
  voxa::ReadCommandLine(given, target);
  TargetWindowTitle = Q(target.title);
  TargetOffsetX = target.offsetX;
  TargetOffsetY = target.offsetY;
}
