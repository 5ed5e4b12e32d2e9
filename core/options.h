#pragma once

#include <string>

namespace tonvale {

// The values of the options page, as its controls hold them, one member per control under its long-standing
// name, spelling included (CheckFistRIT is "Log only first RIT"). Edit boxes hold text; the commands convert
// it when they use it.
struct Options {
    std::string MinNumRing = "100";  // "Search for RITs with more than ... rings"
    bool CheckZeros = true;          // "Check GAPs for free space"
    bool SearchFree = false;         // "Search FF for free blocks"
    std::string FreeLen = "16160";   // "at least ... bytes"; enabled only while SearchFree is checked
    bool LogGAPS = false;            // "Log GAPs"
    bool CheckFistRIT = true;        // "Log only first RIT"
    bool FilterTab = false;          // "Filter table"
    bool AddMask = true;             // "Add FF name as mask"
    bool LogDup = false;             // "Log duplicates"
    bool AskExit = true;             // "Ask to execute and exit"
    bool FillFree = false;           // "Fill free space by 0xFF"
};

}  // namespace tonvale
