#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/findings.h"
#include "core/grid.h"
#include "core/image.h"
#include "core/log.h"
#include "core/menu_state.h"
#include "core/meter.h"
#include "core/options.h"
#include "core/page.h"
#include "core/progress.h"
#include "core/records.h"
#include "core/table_header.h"

// Glossary. Session keeps the short names the program's state has always had:
//   RingList      the rings of the current table: the analysed image's, or those of the last packing run
//   BlockList     the free blocks read from free.ini, split and filled while packing
//   WorkDir       the folder of the program's own files (Tonvale.ini, free.ini, ring_package.vkp)
//   SettingsPath  the settings file, fixed at start-up even when WorkDir is cleared later
//   PopupCol      the table column under the pointer when the popup last opened over a cell
//   MeterSegs, MeterBase, MeterScale, Lstart, Lend, Label6, Label7   the memory meter (core/meter.h)
//   Options       the values of the options page (core/options.h)
// records.h explains ring, blo, seg and the free-blocks values. New code keeps these spellings for these
// members only and gives its own variables names that say what they hold.

namespace tonvale {

// Everything the window shows and the commands share. The window and the command line are views of it.
struct Session {
    std::vector<ring> RingList;
    std::vector<blo> BlockList;
    std::string WorkDir;       // the program's own files live here; empty: not set
    std::string SettingsPath;  // pinned with the work directory at start-up
    std::uint8_t PopupCol = 0;

    Log log;
    Grid table;
    // What the front end shows of an analysis or a pack beyond its log: the window shows the ring table and the
    // meter, a command line the table only when it writes it, the meter never. The commands leave out what is not
    // shown, sparing a command line thousands of cells and a picture it would never print.
    struct Shown {
        bool table = true;
        bool meter = true;
    } shown;
    Meter meter;  // MeterSegs, MeterBase, MeterScale, the picture and its labels
    Progress progress;
    MenuState menu;
    // Set by a command that ends with "compress" disabled (packing from a free.ini it cannot use); the return
    // to idle reads it and clears it.
    bool keepCompressDisabled = false;
    Options options;
    Page activePage = Page::Log;

    std::string openDialogFileName;  // the program's current file: the analysed image, or the packed ring file
    // The analysed image's bytes as the analysis read them, which RingList describes; empty when none was read.
    std::shared_ptr<const Image> image;
    // The files the running command has read (its outputs are never written over them); see RunCommand.
    CommandFiles files;
    bool ringListFromPatch = false;  // RingList comes from a packing run, not from the analysed image
    std::string patchImage;  // packing: the image whose current bytes the patch carries as old bytes; empty: none
    Findings findings;       // what the commands found, as data
};

// Disables the three menu items.
void SetBusy(Session& session);
// Progress back to its minimum; "analize" and "quit" enabled, "compress" too while the work directory is set,
// unless the command that ends asked to keep it disabled.
void SetIdle(Session& session);
// Writes the header row of the ring table.
void WriteTableHeader(Session& session);

}  // namespace tonvale
