#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_io.h"
#include "core/records.h"

namespace tonvale {

inline constexpr std::string_view kPatchFileName = "ring_package.vkp";

// The bytes placed in a block, next - start of them, asked for when the patch writes the block; they need to stay
// valid only until the next block is asked for.
using BlockData = std::function<std::span<const std::uint8_t>(const blo& block)>;

// The text of the patch: its header with the ring folder, the new RIT from file offset RIT on, then the data of
// every block that has any (from data), from its start on; with fillFree, every block that still has usable bytes also
// writes 0xFF for next to stop, both included, behind its data. Data lines carry 16 bytes each; every line ends with CR
// LF. Given the image the patch is for, every data line carries the image's current bytes as old bytes
// ("AAAAAA: OLDHEX NEWHEX"), so that a patcher can check the image first and undo the patch; every written byte
// must then lie inside it (RefusedError otherwise).
[[nodiscard]] std::string PatchText(std::string_view ringDir, std::int32_t RIT, std::span<const std::uint8_t> newRit,
                                    const std::vector<blo>& blocks, const BlockData& data, bool fillFree = false,
                                    std::span<const std::uint8_t> image = {});

// Writes the patch (with old bytes from image, when given) to path, replacing an older one as a whole but never an
// input of command, when given; then moves each written block's start past its lines. Returns the count of data
// lines written. Throws IoError naming the file; the old patch then stays as it was.
std::int64_t WritePatch(const std::string& path, std::string_view ringDir, std::int32_t RIT,
                        std::span<const std::uint8_t> newRit, std::vector<blo>& blocks, const BlockData& data,
                        bool fillFree, std::span<const std::uint8_t> image = {}, const CommandFiles* command = nullptr);

}  // namespace tonvale
