// Placeholder; the level measurement replaces this file.
#include "audio/levels.h"

std::array<int32_t, 4001> LevelTable{};
double LevelDivisor = 10.0;

void FillLevelSegment(int32_t, int32_t, int32_t, int32_t) {}
void BuildLevelTable() {}
