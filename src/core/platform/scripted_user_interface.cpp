/*
 * Plays the user for tests: each call first appends an event to one shared list, then answers from
 * what the test set up. Prompts and dialogs take the front of their own answer queue, boxes run
 * the onBox hook, and shell requests return one fixed result. Answers must be queued before the
 * code under test asks, since nothing here waits.
 */
#include "core/platform/scripted_user_interface.h"

namespace voxa {

void ScriptedUserInterface::MessageBox(const std::u16string& text, const std::u16string& caption) {
  events.push_back({Event::Message, text, caption, {}});
  if (onBox) onBox(events.back());
}

void ScriptedUserInterface::ErrorReport(const std::u16string& text, const std::u16string& caption) {
  events.push_back({Event::Error, text, caption, {}});
  if (onBox) onBox(events.back());
}

bool ScriptedUserInterface::InputQuery(const std::u16string& caption, const std::u16string& prompt,
                                       std::u16string& value) {
  events.push_back({Event::Prompt, prompt, caption, {}});
  // An empty queue and a queued empty optional both cancel, but only the latter is used up. Either
  // way `value` is left untouched.
  if (promptAnswers.empty()) return false;
  const std::optional<std::u16string> answer = promptAnswers.front();
  promptAnswers.pop_front();
  if (!answer) return false;
  value = *answer;
  return true;
}

bool ScriptedUserInterface::ChooseColor(uint32_t& colour) {
  events.push_back({Event::Colour, {}, {}, {}});
  if (colourAnswers.empty()) return false;
  const std::optional<uint32_t> answer = colourAnswers.front();
  colourAnswers.pop_front();
  if (!answer) return false;
  colour = *answer;
  return true;
}

bool ScriptedUserInterface::ChooseFile(const FileDialogRequest& request, std::u16string& path) {
  events.push_back({Event::File, request.filter, request.initialFolder, request.defaultExtension});
  if (fileAnswers.empty()) return false;
  const std::optional<std::u16string> answer = fileAnswers.front();
  fileAnswers.pop_front();
  if (!answer) return false;
  path = *answer;
  return true;
}

ShellResult ScriptedUserInterface::ShellOpen(const std::u16string& target) {
  events.push_back({Event::Open, target, {}, {}});
  return shellResult;
}

ShellResult ScriptedUserInterface::ShellExplore(const std::u16string& folder) {
  events.push_back({Event::Explore, folder, {}, {}});
  return shellResult;
}

void ScriptedUserInterface::EndProcess() {
  events.push_back({Event::End, {}, {}, {}});
  ended = true;
  // The flag and event are set before the throw, because nothing after it runs. Throwing also
  // keeps the noreturn promise without ending the test process.
  throw ProcessEnded{};
}

void ScriptedUserInterface::Terminate() {
  events.push_back({Event::Terminate, {}, {}, {}});
  terminated = true;
}

std::unique_ptr<Timer> ScriptedUserInterface::CreateTimer(std::function<void()> onTick) {
  auto timer = std::make_unique<ScriptedTimer>(std::move(onTick));
  // The caller owns the timer; `timers` keeps a bare pointer, valid only while that owner keeps
  // the timer alive.
  timers.push_back(timer.get());
  return timer;
}

std::vector<ScriptedUserInterface::Event> ScriptedUserInterface::Of(Event::Kind kind) const {
  std::vector<Event> result;
  for (const Event& e : events)
    if (e.kind == kind) result.push_back(e);
  return result;
}

}  // namespace voxa
