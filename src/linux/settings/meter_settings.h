#pragma once
// The program's one MeterSettings (the fields are the core's,
// core/settings/meter_settings.h).

#include "core/settings/meter_settings.h"
#include "platform/core_bridge.h"

using TMeterSettings = voxa::MeterSettings;

extern TMeterSettings MeterSettings;
