#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_io.h"
#include "core/log.h"
#include "core/records.h"
#include "core/session.h"

namespace tonvale {

inline constexpr std::string_view kFreeIniFileName = "free.ini";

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

// What reading the free-blocks file found.
struct FreeIniRead {
    bool found = false;  // the file could be read; without it nothing else is set
    FreeIni values;
    std::vector<blo> blocks;  // merged, with the RIT cut out
    bool packable = false;    // it names a RIT, a usable page size and at least one block
};

// Reads workDir's free.ini (an input of command, when given) and logs what it found, its faults and the merged
// block list.
[[nodiscard]] FreeIniRead ReadFreeIni(const std::string& workDir, Log& log, CommandFiles* command = nullptr);

// What loading the free-blocks file found; the blocks went into BlockList.
struct LoadedFreeIni {
    bool found = false;     // the file could be read; without it BlockList was kept
    bool packable = false;  // it names a RIT, a usable page size and at least one block
    FreeIni values;
};

// The first step of packing and of the start-up: reads free.ini from WorkDir (the current directory when none
// is set) into BlockList, as an input of command when given. A missing file keeps BlockList; a file without a RIT
// clears the work directory.
[[nodiscard]] LoadedFreeIni LoadFreeIni(std::string& WorkDir, std::vector<blo>& BlockList, Log& log,
                                        CommandFiles* command = nullptr);

// The start-up steps: read free.ini and, while "compress" stays enabled, draw its blocks in the meter. A missing
// file returns the shell to idle; a file that cannot be packed from disables "compress".
void StartUpBlocks(Session& session);

}  // namespace tonvale
