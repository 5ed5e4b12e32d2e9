#pragma once

#include <cstdint>
#include <string>

#include "core/image.h"
#include "core/records.h"

namespace tonvale {

inline constexpr std::int64_t kSmallestImage = 8'000'000;
inline constexpr std::int64_t kLargestImage = 16'777'216;

[[nodiscard]] constexpr bool IsSupportedSize(std::int64_t size) {
    return size >= kSmallestImage && size <= kLargestImage;
}

// The address of the image's first byte: images end at the top of 16 MiB.
[[nodiscard]] inline std::int32_t ImageBase(const Image& image) {
    return static_cast<std::int32_t>(kAddressSpaceEnd - image.Size());
}

// The four model characters in front of the first chunk's signature, or an empty text when the image is not
// supported (its size is out of bounds, or no whole chunk carries the signature).
[[nodiscard]] std::string IdentifyImage(const Image& image);

}  // namespace tonvale
