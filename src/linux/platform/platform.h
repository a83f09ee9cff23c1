#pragma once
// The application's title and its error report.

#include <QString>

namespace voxa {
class UserInterface;
}

// The application title names the task-bar entry.
void SetApplicationTitle(const QString& title);

// Shows `message` through `ui` as the default error report: the text with a
// full stop added unless it ends in one, under `title`.
void ReportError(voxa::UserInterface& ui, const QString& title, const QString& message);
