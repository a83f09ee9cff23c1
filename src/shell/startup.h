#pragma once
#include <QString>

// The common application-data folder: $XDG_CONFIG_HOME, else $HOME/.config;
// empty when neither is set. No trailing separator; the folder is not created.
QString GetCommonAppDataFolder();

// Where the running executable lies, ending with a separator. Tests point it
// at a folder of their own.
extern QString (*ExecutableFolderSource)();

// With VOXA_REPORT_FIRST_FRAME set, the first meter frame drawn is reported on
// standard error as "voxa: first frame at <ms since the epoch>", so that a
// benchmark can time the start-up from outside.
void NoteFrameShown();
