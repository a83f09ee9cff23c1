#pragma once
// A UserInterface for tests: records every box, prompt, dialog, shell
// request and ending in order, answers from queues the test fills
// beforehand, and runs timers only when the test says so.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "core/platform/user_interface.h"

namespace voxa {

class ScriptedUserInterface : public UserInterface {
 public:
  struct Event {
    enum Kind { Message, Error, Prompt, Colour, File, Open, Explore, End, Terminate } kind;
    std::u16string text;     // box text, prompt text, target of open/explore, file filter
    std::u16string caption;  // box or prompt caption; file dialog's initial folder
    std::u16string extra;    // file dialog's default extension
    bool operator==(const Event&) const = default;
  };

  void MessageBox(const std::u16string& text, const std::u16string& caption) override;
  void ErrorReport(const std::u16string& text, const std::u16string& caption) override;
  bool InputQuery(const std::u16string& caption, const std::u16string& prompt,
                  std::u16string& value) override;
  bool ChooseColor(uint32_t& colour) override;
  bool ChooseFile(const FileDialogRequest& request, std::u16string& path) override;
  ShellResult ShellOpen(const std::u16string& target) override;
  ShellResult ShellExplore(const std::u16string& folder) override;
  [[noreturn]] void EndProcess() override;
  void Terminate() override;
  std::unique_ptr<Timer> CreateTimer(std::function<void()> onTick) override;
  NumberFormat UserNumberFormat() override { return numberFormat; }

  // Answers. An empty optional cancels the prompt or dialog; with no answer
  // queued, prompts and dialogs are cancelled.
  std::deque<std::optional<std::u16string>> promptAnswers;
  std::deque<std::optional<uint32_t>> colourAnswers;
  std::deque<std::optional<std::u16string>> fileAnswers;
  ShellResult shellResult = ShellResult::Opened;
  NumberFormat numberFormat;
  // Runs while a message box is "shown".
  std::function<void(const Event&)> onBox;

  std::vector<Event> events;
  bool ended = false;
  bool terminated = false;

  std::vector<Event> Of(Event::Kind kind) const;
  void Clear() {
    events.clear();
    ended = terminated = false;
  }

  // The timers made so far, in order; a test ticks one by hand.
  struct ScriptedTimer : Timer {
    explicit ScriptedTimer(std::function<void()> tick) : onTick(std::move(tick)) {}
    void Start(int ms) override {
      intervalMs = ms;
      running = true;
      ++starts;
    }
    void Stop() override { running = false; }
    bool Running() const override { return running; }
    void Tick() {
      if (running) onTick();
    }
    std::function<void()> onTick;
    int intervalMs = 0;
    int starts = 0;
    bool running = false;
  };
  std::vector<ScriptedTimer*> timers;  // owned by whoever asked for them
};

}  // namespace voxa
