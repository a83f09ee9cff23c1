#pragma once
// Peak measurement and the level table.

#include <QString>
#include <array>
#include <cstdint>

extern std::array<int32_t, 4001> LevelTable;
extern double LevelDivisor;

void FillLevelSegment(int32_t first, int32_t last, int32_t from, int32_t to);
void BuildLevelTable();
