#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/session.h"

namespace tonvale {

// The five values of the free-blocks file.
struct FreeIni {
    std::int32_t RIT = 0;
    std::int32_t NUM = 0;
    std::int32_t MUL = 0x4000;
    std::int32_t STR = 0;
    bool hasSTR = false;  // a "STR:" line whose value converts, 0 included
    std::int32_t INF = 0;
};

// The values and the kept block lines of a free-blocks file's text, in file order.
struct FreeIniText {
    FreeIni values;
    std::vector<blo> blocks;
};
[[nodiscard]] FreeIniText ParseFreeIni(const std::vector<std::string>& lines);

// Reads WorkDir's free.ini into the five values and BlockList, logs what it found and merges the blocks.
// May disable "compress" and clear the work directory.
FreeIni ReadFreeIni(Session& session);

// Joins overlapping or touching blocks, cuts the RIT out of them and logs the block list.
void MergeBlocks(Session& session, std::int32_t RIT, std::int32_t NUM);

// The start-up steps: read free.ini and, while "compress" stays enabled, draw its blocks in the meter.
void StartUpBlocks(Session& session);

}  // namespace tonvale
