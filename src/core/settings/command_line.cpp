/*
 * Fills a target from positional arguments; once a title is given, both offsets are overwritten, a
 * missing one with 0.
 */
#include "core/settings/command_line.h"

#include "core/base/integer_text.h"

namespace voxa {

void ReadCommandLine(const std::vector<std::u16string>& arguments, TargetWindow& target) {
  if (arguments.empty()) return;
  target.title = arguments[0];
  target.offsetX = arguments.size() > 1 ? ReadInteger(arguments[1]).value_or(0) : 0;
  target.offsetY = arguments.size() > 2 ? ReadInteger(arguments[2]).value_or(0) : 0;
}

}  // namespace voxa
