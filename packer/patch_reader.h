#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tonvale {

// A patch line that cannot be applied. The message begins with "line N: ".
class PatchError : public std::runtime_error {
public:
    PatchError(int line, const std::string& why);
    int line;  // counted from 1
};

struct PatchedImage {
    std::vector<std::uint8_t> bytes;  // the image with the patch's new bytes
    int dataLines = 0;
    std::int64_t bytesWritten = 0;  // bytes the data lines write, a byte written twice counted once
    std::int64_t bytesChanged = 0;  // of those, the ones whose new value differs from the image's
};

// Applies a patch text to a copy of an image. Lines end with LF or CR LF; text after ";" or "//" is a comment;
// blank lines and "#pragma" lines are skipped. A data line "AAAAAA: NEWHEX" writes the bytes NEWHEX from file
// offset AAAAAA (hexadecimal) on; "AAAAAA: OLDHEX NEWHEX" does so where the image holds OLDHEX there.
// Throws PatchError for the first line that is not one of these, has an odd number of hex digits, reaches
// outside the image, expects old bytes the image does not hold, or writes a byte that an earlier line wrote
// with another value.
[[nodiscard]] PatchedImage ApplyPatch(std::span<const std::uint8_t> image, std::string_view patch);

}  // namespace tonvale
