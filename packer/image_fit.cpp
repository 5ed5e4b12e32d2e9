#include "packer/image_fit.h"

#include "core/errors.h"
#include "core/number_text.h"
#include "core/paths.h"

namespace tonvale {
namespace {

std::string Stretch(std::int64_t first, std::int64_t last) {
    return Hex6(first) + "-" + Hex6(last);
}

}  // namespace

std::int32_t PackerBase(const FreeIni& ini) {
    return ini.hasSTR ? ini.STR : kDefaultPackerBase;
}

std::optional<std::string> ImageMismatch(const FreeIni& ini, const std::vector<blo>& blocks, std::int64_t size) {
    const std::int32_t base = PackerBase(ini);
    // With the default base 0x200000 this is 0x1000000 - 0x200000 = 0xE00000.
    const std::int64_t expected = std::int64_t{kAddressSpaceEnd} - base;
    const std::string bytes = " (" + std::to_string(size) + " bytes)";
    if (size != expected)
        return "the image holds " + std::to_string(size) + " bytes, but free.ini's base " + Hex6(base) +
               " belongs to an image of " + std::to_string(expected) + " bytes";
    // One past the table's last byte, reckoned in 64 bits so that a large NUM cannot overflow.
    const std::int64_t ritEnd = ini.RIT + std::int64_t{kEntrySize} * ini.NUM;
    if (ini.RIT < 0 || ini.NUM < 0 || ritEnd > size)
        return "free.ini's RIT " + Stretch(ini.RIT, ritEnd - 1) + " lies outside the image" + bytes;
    // A stop is the block's last byte, so one equal to size is already outside.
    for (const blo& block : blocks)
        if (block.start <= block.stop && (block.start < 0 || block.stop >= size))
            return "free.ini's block " + Stretch(block.start, block.stop) + " lies outside the image" + bytes;
    return std::nullopt;
}

Image LoadFittingImage(const std::string& path, const FreeIni& ini, const std::vector<blo>& blocks,
                       CommandFiles* command) {
    Image image = Image::Load(ToPath(path), command);
    if (const auto why = ImageMismatch(ini, blocks, image.Size())) throw IoError(path, *why);
    return image;
}

}  // namespace tonvale
