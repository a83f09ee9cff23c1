#pragma once
// Numbers of the resources that voxa.rc puts into the program and its code
// loads; plain macros, as the resource compiler reads this file too.

// The program's icon: the lowest number, so the shell shows it for the file.
#define VOXA_PROGRAM_ICON 1
