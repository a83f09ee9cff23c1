#pragma once
// The device-level wave input that the wave input's adapter asks for, the
// application's title and its error report.

#include <QString>
#include <memory>

namespace voxa {
class UserInterface;
}
class WaveIn;
class WindowSystem;

WaveIn& WaveInput();

// Non-owning; the caller keeps it alive while it is installed.
void InstallPlatform(WaveIn* waveIn);

// The application title names the task-bar entry.
void SetApplicationTitle(const QString& title);

// Shows `message` through `ui` as the default error report: the text with a
// full stop added unless it ends in one, under `title`.
void ReportError(voxa::UserInterface& ui, const QString& title, const QString& message);

// The real wave input and window system of this machine; the sound server
// lists the wave input under `clientName`.
std::unique_ptr<WaveIn> CreateSystemWaveIn(const QString& clientName);
std::unique_ptr<WindowSystem> CreateSystemWindows();
