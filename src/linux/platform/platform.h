#pragma once
// The one place where the program picks its platform: real implementations in
// the program, scripted ones in tests.

#include <QString>

namespace voxa {
class UserInterface;
}
class WaveIn;
class WindowSystem;

voxa::UserInterface& UI();
WaveIn& WaveInput();
WindowSystem& Windows();

// Non-owning; the caller keeps the objects alive while they are installed.
void InstallPlatform(voxa::UserInterface* ui, WaveIn* waveIn, WindowSystem* windows);

// The application title names the task-bar entry and captions the platform's
// own boxes.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// Shows `message` as the platform's default error report: the text with a
// full stop added unless it ends in one, under the application title.
void ReportError(const QString& message);

#include <memory>
// The real wave input and window system of this machine.
std::unique_ptr<WaveIn> CreateSystemWaveIn();
std::unique_ptr<WindowSystem> CreateSystemWindows();
