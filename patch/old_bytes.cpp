#include "patch/old_bytes.h"

#include <vector>

#include "core/number_text.h"
#include "patch/patch_reader.h"

namespace tonvale {
namespace {

struct Insertion {
    std::size_t at;  // in the patch text
    std::size_t address;
    std::size_t count;
};

}  // namespace

std::string WithOldBytes(std::span<const std::uint8_t> image, std::string_view patch) {
    std::vector<Insertion> insertions;
    std::size_t added = 0;
    (void)VisitPatch(patch, [&](const PatchLine& line) {
        if (!line.oldBytes.empty() || line.newBytes.empty()) return;
        const auto count = static_cast<std::int64_t>(line.newBytes.size());
        const auto size = static_cast<std::int64_t>(image.size());
        if (line.address < 0 || line.address > size || count > size - line.address)
            throw PatchError(line.line, "bytes " + Hex6(line.address) + " to " + Hex6(line.address + count - 1) +
                                            " lie outside the image (" + std::to_string(size) + " bytes)");
        insertions.push_back({static_cast<std::size_t>(line.newBytesAt), static_cast<std::size_t>(line.address),
                              line.newBytes.size()});
        added += 2 * line.newBytes.size() + 1;
    });

    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text;
    text.reserve(patch.size() + added);
    std::size_t copied = 0;
    for (const Insertion& in : insertions) {
        text.append(patch.substr(copied, in.at - copied));
        for (const std::uint8_t byte : image.subspan(in.address, in.count)) {
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0xF];
        }
        text += ' ';
        copied = in.at;
    }
    text.append(patch.substr(copied));
    return text;
}

}  // namespace tonvale
