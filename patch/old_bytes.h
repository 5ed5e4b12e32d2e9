#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tonvale {

// The patch text with the image's current bytes added as old bytes to every data line that carries none, so that
// the patch can be checked against the image and undone: "AAAAAA: NEW" becomes "AAAAAA: OLD NEW", OLD in
// upper-case hex with one blank after it, put where the line's new bytes begin; every other byte of the text
// stays as it was. A patch the packer wrote without an image thus becomes the very patch it writes with that
// image. Lines that already expect old bytes (their own, or FF bytes under "#pragma enable old_equal_ff") and
// lines without new bytes are left as they are. Throws PatchError for a line the format does not allow and for a
// data line that reaches outside the image.
[[nodiscard]] std::string WithOldBytes(std::span<const std::uint8_t> image, std::string_view patch);

}  // namespace tonvale
