#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tonvale::fuzz {

using Input = std::span<const std::uint8_t>;

// Each driver feeds one input to the routines a command runs on it, as the command calls them. The errors a
// command ends with (IoError, ConvertError, PatchError) are its regular answer to a bad input; anything else
// escapes, and so does a Violation of what a routine promises its caller.

// The analysis of an image built from the input: the options, the image's size and fill and a window of bytes.
void AnalyzeImage(Input input);
// The free-blocks file: start-up, then the packing run's merge and page split.
void ReadFreeBlocks(Input input);
// The ring files of a folder, named and sized by the input, collected as packing collects them.
void CollectRingNames(Input input);
// The settings file: loaded, saved and loaded again.
void LoadSettingsFile(Input input);
// A patch text: read, applied to a small image and undone.
void ReadPatchText(Input input);

struct Driver {
    std::string_view name;  // the fuzz target's name and its folders' under fuzz/
    void (*run)(Input);
};

inline constexpr std::array<Driver, 5> kDrivers = {{
    {"analyze", AnalyzeImage},
    {"free_ini", ReadFreeBlocks},
    {"ring_names", CollectRingNames},
    {"settings", LoadSettingsFile},
    {"patch", ReadPatchText},
}};

}  // namespace tonvale::fuzz
