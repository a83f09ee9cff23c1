/*
 * Shared storage: start-up sets the paths, target placement reads the rest.
 */
#include "shell/globals.h"

QString SettingsFolder;
QString ExeFolder;
QString IniPath;
QString TargetWindowTitle;
int32_t TargetOffsetX = 0;
int32_t TargetOffsetY = 0;
