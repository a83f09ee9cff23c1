// Placeholder; the settings lock replaces this file.
#include "settings/form2.h"

void TForm2::LockSetMouseUp() {}
