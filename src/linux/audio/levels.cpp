#include "audio/levels.h"

#include "platform/core_bridge.h"
#include "settings/form2.h"

voxa::LevelTable LevelTable;

void BuildLevelTable() { LevelTable.Build(); }

int32_t LookupLevel(int32_t magnitude, double divisor) { return LevelTable.Lookup(magnitude, divisor); }

// The calibration box is the dialog's: its model reads it.
double ReadCalibration() { return Form2->Model().ReadCalibration(); }
