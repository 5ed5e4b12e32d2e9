#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "patch/patch_reader.h"

namespace tonvale {

// A line that cannot be applied to the image, and why.
struct LineFault {
    enum class Kind {
        Outside,        // reaches outside the image
        OldBytes,       // expects old bytes that the image does not hold
        Contradiction,  // writes a byte that an earlier line wrote with another value
    };
    int line = 0;
    Kind kind = Kind::Outside;
    std::string why;
};

struct PatchedImage {
    std::vector<std::uint8_t> bytes;  // the image with the patch's new bytes
    int dataLines = 0;
    std::int64_t bytesWritten = 0;  // bytes the data lines write, a byte written twice counted once
    std::int64_t bytesChanged = 0;  // of those, the ones whose new value differs from the image's
    std::vector<LineFault> faults;  // in line order; empty when every line applies
    std::vector<PatchWarning> warnings;
};

// Applies data lines to a copy of an image as far as they can be: a line that reaches outside the image (with its
// new or its old bytes) is left out; every other line is written, a byte that an earlier line wrote keeping the
// earlier value. Lists as faults each line that reaches outside, expects old bytes the image does not hold, or
// writes a byte that an earlier line wrote with another value. Time and memory grow with the image and the lines'
// bytes only: a byte knows the line that wrote it.
[[nodiscard]] PatchedImage ApplyPatchLines(std::span<const std::uint8_t> image, std::span<const PatchLine> lines);

// Applies a patch text, or a patch file read in pieces, to a copy of an image, line by line as it is read. Throws
// PatchError for the first line that cannot be read or applied (IoError when the file cannot be read). A patch
// that writes nothing gives bytesWritten 0.
[[nodiscard]] PatchedImage ApplyPatch(std::span<const std::uint8_t> image, std::string_view patch);
[[nodiscard]] PatchedImage ApplyPatchFile(std::span<const std::uint8_t> image, const std::filesystem::path& patch);

// Takes a patch back out of an image that it was applied to: every data line must carry old bytes (its own or
// FF bytes by "#pragma enable old_equal_ff") and lie outside "#pragma disable undo", and the image must hold its
// new bytes; as many old bytes as there are new ones are written back. Throws as ApplyPatch.
[[nodiscard]] PatchedImage UndoPatch(std::span<const std::uint8_t> image, std::string_view patch);
[[nodiscard]] PatchedImage UndoPatchFile(std::span<const std::uint8_t> image, const std::filesystem::path& patch);

}  // namespace tonvale
