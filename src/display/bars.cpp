// Placeholder; the bar drawing replaces this file.
#include "display/bars.h"

void DrawColumn(int32_t, int32_t) {}
void ShowFrame() {}
void DrawMeter(int32_t, int32_t, int32_t) {}
