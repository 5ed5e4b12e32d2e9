#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace tonvale {

// A patch line that cannot be applied. The message begins with "line N: ", or with the patch file's name and
// then "line N: " once the file is named.
class PatchError : public UserError {
public:
    PatchError(int line, const std::string& why);
    // The same error, found in the patch file named file.
    [[nodiscard]] PatchError In(const std::string& file) const;
    int line;  // counted from 1

private:
    PatchError(const std::string& message, int lineNumber) : UserError(message), line(lineNumber) {}
};

// One data line of a patch: "AAAAAA: NEWHEX", or "AAAAAA: OLDHEX NEWHEX" where the image must hold OLDHEX.
struct PatchLine {
    int line = 0;  // counted from 1
    std::int64_t address = 0;
    std::vector<std::uint8_t> oldBytes;  // empty when the line carries only new bytes
    std::vector<std::uint8_t> newBytes;
};

// The whole text of a patch file, read to its end (at most 1 GiB); IoError naming the file when it cannot be read.
[[nodiscard]] std::string ReadPatchFile(const std::filesystem::path& path);

// The data lines of a patch text. Lines end with LF or CR LF; text after ";" or "//" is a comment; blank lines
// and "#pragma" lines are skipped. Throws PatchError for the first other line that is not a data line, or has
// an odd number of hex digits, or old and new bytes of different lengths.
[[nodiscard]] std::vector<PatchLine> ReadPatch(std::string_view patch);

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
};

// Applies data lines to a copy of an image as far as they can be: a line that reaches outside the image is left
// out; every other line is written, a byte that an earlier line wrote keeping the earlier value. Lists as faults
// each line that reaches outside, expects old bytes the image does not hold, or writes a byte that an earlier
// line wrote with another value.
[[nodiscard]] PatchedImage ApplyPatchLines(std::span<const std::uint8_t> image, const std::vector<PatchLine>& lines);

// Applies a patch text to a copy of an image. Throws PatchError for the first line that cannot be read or applied.
[[nodiscard]] PatchedImage ApplyPatch(std::span<const std::uint8_t> image, std::string_view patch);

// Takes a patch back out of an image that it was applied to: every data line must carry old bytes, and the image
// must hold its new bytes; the old bytes are written back. Throws PatchError for the first line that cannot be
// read or undone.
[[nodiscard]] PatchedImage UndoPatch(std::span<const std::uint8_t> image, std::string_view patch);

}  // namespace tonvale
