// Placeholder; the mouse commands replace this file.
#include "shell/form1.h"

void TForm1::Image1MouseDown(Qt::MouseButton) {}
