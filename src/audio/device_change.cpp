// Placeholder; the capture's device change replaces this file.
#include "settings/form2.h"

void TForm2::FormClose() {}
