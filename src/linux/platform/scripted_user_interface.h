#pragma once
// A UserInterface for tests: records every box, prompt, dialog and shell
// request in order, and answers from queues the test fills beforehand.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/user_interface.h"

class ScriptedUserInterface : public UserInterface {
 public:
  struct Event {
    enum Kind { Message, Error, Prompt, Colour, File, Open, Explore, End } kind;
    QString text;     // box text, prompt text, target of open/explore, file filter
    QString caption;  // box or prompt caption; file dialog's initial folder
    QString extra;    // file dialog's default extension
    bool operator==(const Event&) const = default;
  };

  void MessageBox(const QString& text, const QString& caption) override;
  void ErrorReport(const QString& text, const QString& caption) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
  bool ChooseColor(uint32_t& colour) override;
  bool ChooseFile(const FileDialogRequest& request, QString& path) override;
  bool ShellOpen(const QString& target) override;
  bool ShellExplore(const QString& folder) override;
  [[noreturn]] void EndProcess() override;

  // Answers. An empty optional cancels the prompt or dialog. With no answer
  // queued, prompts and dialogs are cancelled.
  std::deque<std::optional<QString>> promptAnswers;
  std::deque<std::optional<uint32_t>> colourAnswers;
  std::deque<std::optional<QString>> fileAnswers;
  bool shellSucceeds = true;
  // Runs while a message box is "shown" (for tests that look at the state of
  // the program during a box).
  std::function<void(const Event&)> onBox;

  std::vector<Event> events;
  bool ended = false;

  // The events of one kind, or the (caption, text) pairs of message boxes.
  std::vector<Event> Of(Event::Kind kind) const;
  void Clear() { events.clear(); ended = false; }
};
