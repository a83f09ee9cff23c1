#pragma once
// The measurement's names in the Linux program; the rules, the level table
// and the divisor live in the core (core/audio/levels.h, the capture).

#include "core/audio/levels.h"

using voxa::ChannelPeaks;
using voxa::CombineLevels;
using voxa::DisplayLevels;
using voxa::DivisorForCalibration;
using voxa::FindPeaks;
using voxa::kLevelTableTop;
using voxa::kMeasuredFrames;
using voxa::LevelIndex;
