/*
 * Builds a ring's output path from its numbers and type, and derives the name mask from the source
 * file's path.
 */
#include "extract/ring_file_name.h"

#include <string_view>

#include "core/number_text.h"
#include "core/paths.h"
#include "core/ring_kinds.h"

namespace tonvale {
namespace {

constexpr std::size_t kExtensionLength = 4;  // ".bin", ".fls"

// In UTF-8 the bytes that continue a character have 10 as their top two bits.
bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

std::string RingFileName(const std::string& dir, const std::string& mask, const ring& r) {
    return JoinPath(dir, mask + "_" + Hex2(r.num) + "_" + Hex2(r.id) + std::string(KindOf(r.type).extension));
}

std::string MaskOf(const std::string& sourcePath) {
    const std::size_t separator = sourcePath.find_last_of(std::string{'/', kSeparator});
    if (separator == std::string::npos) return {};
    const std::string_view name = std::string_view(sourcePath).substr(separator + 1);
    // Characters, not bytes: a UTF-8 name must not be cut inside a character.
    std::size_t end = name.size();
    std::size_t dropped = 0;
    // Steps back over whole characters: for ring.bin four are dropped and end stops at 4, leaving
    // ring.
    while (end > 0 && dropped < kExtensionLength) {
        --end;
        if (StartsCharacter(name[end])) ++dropped;
    }
    // A name of exactly four characters has nothing left for a mask.
    if (dropped < kExtensionLength || end == 0) return {};
    return std::string(name.substr(0, end));
}

}  // namespace tonvale
