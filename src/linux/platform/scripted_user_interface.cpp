/*
 * Requests are appended to `events` before their outcome is decided, so cancelled prompts and
 * failed shell requests are on record too. Prompts and dialogs then take the front answer of their
 * own queue, while the two shell requests share the `shellSucceeds` flag. Ending the process is
 * recorded and then leaves by exception.
 */
#include "platform/scripted_user_interface.h"

void ScriptedUserInterface::MessageBox(const QString& text, const QString& caption) {
  events.push_back({Event::Message, text, caption, {}});
  // The callback gets a reference into `events`, good only until another event is recorded or the
  // list is cleared.
  if (onBox) onBox(events.back());
}

void ScriptedUserInterface::ErrorReport(const QString& text, const QString& caption) {
  events.push_back({Event::Error, text, caption, {}});
  if (onBox) onBox(events.back());
}

bool ScriptedUserInterface::InputQuery(const QString& caption, const QString& prompt,
                                       QString& value) {
  events.push_back({Event::Prompt, prompt, caption, {}});
  if (promptAnswers.empty()) return false;
  auto answer = promptAnswers.front();
  promptAnswers.pop_front();
  // An empty optional is used up as one cancel, and `value` keeps what the caller had.
  if (!answer) return false;
  value = *answer;
  return true;
}

bool ScriptedUserInterface::ChooseColor(uint32_t& colour) {
  events.push_back({Event::Colour, {}, {}, {}});
  if (colourAnswers.empty()) return false;
  auto answer = colourAnswers.front();
  colourAnswers.pop_front();
  if (!answer) return false;
  colour = *answer;
  return true;
}

bool ScriptedUserInterface::ChooseFile(const FileDialogRequest& request, QString& path) {
  events.push_back({Event::File, request.filter, request.initialFolder, request.defaultExtension});
  if (fileAnswers.empty()) return false;
  auto answer = fileAnswers.front();
  fileAnswers.pop_front();
  if (!answer) return false;
  path = *answer;
  return true;
}

bool ScriptedUserInterface::ShellOpen(const QString& target) {
  events.push_back({Event::Open, target, {}, {}});
  return shellSucceeds;
}

bool ScriptedUserInterface::ShellExplore(const QString& folder) {
  events.push_back({Event::Explore, folder, {}, {}});
  return shellSucceeds;
}

void ScriptedUserInterface::EndProcess() {
  events.push_back({Event::End, {}, {}, {}});
  // Set before the throw, so a test that catches ProcessEnded still finds it true.
  ended = true;
  throw ProcessEnded{};
}

std::vector<ScriptedUserInterface::Event> ScriptedUserInterface::Of(Event::Kind kind) const {
  std::vector<Event> result;
  for (const auto& e : events)
    if (e.kind == kind) result.push_back(e);
  return result;
}
