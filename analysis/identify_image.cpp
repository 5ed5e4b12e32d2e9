/*
 * Rejects an unsupported size, then walks the image in 1 MiB chunks and returns the four bytes
 * that lie 16 before the first signature found.
 */
#include "analysis/identify_image.h"

#include <algorithm>
#include <string_view>

namespace tonvale {
namespace {

constexpr std::int64_t kChunkSize = 0x100000;
constexpr std::int64_t kSignatureOffset = 0x7FF80;
constexpr std::int64_t kModelOffset = 0x7FF70;
constexpr std::string_view kSignature = "SIEMENS";
constexpr std::int64_t kModelLength = 4;

}  // namespace

std::string IdentifyImage(const Image& image) {
    if (!IsSupportedSize(image.Size())) return {};
    // The division drops a partial last chunk: 8,000,000 bytes give 7 chunks, so no slice below
    // reaches past the image's end.
    const std::int64_t chunks = image.Size() / kChunkSize;
    for (std::int64_t chunk = 0; chunk < chunks; ++chunk) {
        const auto signature = image.Slice(chunk * kChunkSize + kSignatureOffset, kSignature.size());
        if (!std::equal(signature.begin(), signature.end(), kSignature.begin())) continue;
        const auto model = image.Slice(chunk * kChunkSize + kModelOffset, kModelLength);
        return std::string(model.begin(), model.end());
    }
    return {};
}

}  // namespace tonvale
