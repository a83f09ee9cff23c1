#pragma once
// The measurement's state in the Linux program: the level table built at
// start-up and the divisor of the last block. The rules live in the core.

#include <cstdint>

#include "core/audio/levels.h"

using voxa::ChannelPeaks;
using voxa::CombineLevels;
using voxa::DisplayLevels;
using voxa::DivisorForCalibration;
using voxa::FindPeaks;
using voxa::kLevelTableTop;
using voxa::kMeasuredFrames;
using voxa::LevelIndex;

extern voxa::LevelTable LevelTable;
// How far the peaks were scaled down before the lookup in the last block:
// the capture's.
double LevelDivisor();

void BuildLevelTable();
// The display level of a peak magnitude under a divisor.
int32_t LookupLevel(int32_t magnitude, double divisor);
// Reads the calibration box of the setup dialog: colours it red when it holds
// no number (the calibration is then 0) and keeps the headroom label in step.
double ReadCalibration();
