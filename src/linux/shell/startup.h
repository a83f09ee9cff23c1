#pragma once
#include <QString>

// The common application-data folder: $XDG_CONFIG_HOME, else $HOME/.config;
// empty when neither is set. No trailing separator; the folder is not created.
QString GetCommonAppDataFolder();

// Makes SettingsFolder (mode 0700, with any missing parents) when it does not
// exist and `commonFolder` is known, and copies the preset pictures from
// ExeFolder into it. A failure leaves things as they are: the settings load
// then finds no file and the saves report that they cannot write.
void CreateSettingsFolder(const QString& commonFolder);

// Where the running executable lies, ending with a separator. Tests point it
// at a folder of their own.
extern QString (*ExecutableFolderSource)();

// With VOXA_REPORT_FIRST_FRAME set, the first meter frame drawn is reported on
// standard error as "voxa: first frame at <ms since the epoch>", so that a
// benchmark can time the start-up from outside.
void NoteFrameShown();
