#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/grid.h"
#include "core/image.h"
#include "core/log.h"
#include "core/meter.h"
#include "core/records.h"

// Glossary. Session keeps the short names the program's state has always had:
//   RingList      the rings of the current table: the analysed image's, or those of the last packing run
//   BlockList     the free blocks read from free.ini, split and filled while packing
//   WorkDir       the folder of the program's own files (Tonvale.ini, free.ini, ring_package.vkp)
//   SettingsPath  the settings file, fixed at start-up even when WorkDir is cleared later
//   PopupCol      the table column under the pointer when the popup last opened over a cell
//   MeterSegs, MeterBase, MeterScale, Lstart, Lend, Label6, Label7   the memory meter (core/meter.h)
//   Options       one member per control of the options page, under its long-standing name, spelling
//                 included (CheckFistRIT is "Log only first RIT")
// records.h explains ring, blo, seg and the free-blocks values. New code keeps these spellings for these
// members only and gives its own variables names that say what they hold.

namespace tonvale {

// The values of the options page, as its controls hold them. Edit boxes hold text; the commands convert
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

// The enabled state of the three menu items; all three disabled is the busy state.
struct MenuState {
    bool compress = true;
    bool analyze = true;
    bool quit = true;
};

struct Progress {
    int min = 0;
    int max = 100;
    int position = 0;
};

enum class Page { Log = 0, Rit = 1, Options = 2 };

inline const Grid::Row kTableHeader = {"\xE2\x84\x96", "id", "type", "RIT", "link", "offset", "size"};  // "№"

// Everything the window shows and the commands share. The window and the command line are views of it.
struct Session {
    std::vector<ring> RingList;
    std::vector<blo> BlockList;
    std::string WorkDir;       // the program's own files live here; empty: not set
    std::string SettingsPath;  // pinned with the work directory at start-up
    std::uint8_t PopupCol = 0;

    Log log;
    Grid table;
    Meter meter;  // MeterSegs, MeterBase, MeterScale, the picture and its labels
    Progress progress;
    MenuState menu;
    Options options;
    Page activePage = Page::Log;

    std::string openDialogFileName;  // the program's current file: the analysed image, or the packed ring file
    // The analysed image's bytes as the analysis read them, which RingList describes; empty when none was read.
    std::shared_ptr<const Image> image;
    bool ringListFromPatch = false;  // RingList comes from a packing run, not from the analysed image
    std::string patchImage;  // packing: the image whose current bytes the patch carries as old bytes; empty: none
};

// Disables the three menu items.
void SetBusy(Session& session);
// Progress back to its minimum; "analize" and "quit" enabled, "compress" too while the work directory is set.
void SetIdle(Session& session);
// Writes the header row of the ring table.
void WriteTableHeader(Session& session);

}  // namespace tonvale
