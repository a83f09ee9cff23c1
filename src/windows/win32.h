#pragma once
// The system's headers for a file of this layer. The core's interfaces have
// methods named MessageBox, FindWindow, ChooseColor, CopyFile and
// ReplaceFile, which <windows.h> would rename to their W forms in any file
// that sees both; here they keep their names, and the system's calls are
// made by their W names (MessageBoxW, FindWindowW, ...).
#include <windows.h>
#include <commdlg.h>
#include <mmsystem.h>

#undef MessageBox
#undef FindWindow
#undef ChooseColor
#undef CopyFile
#undef ReplaceFile
