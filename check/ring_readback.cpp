/*
 * Checks that a packed ring set reads back from the patched image by going the way the RIT leads:
 * from a ring's entry over its far pointer, and through a header where the ring has one, to the
 * data, which are compared with the file read anew from disk. A pass over the folder then reports
 * files that are named like the set's but were not packed, and a pass over the RIT reports entries
 * that hold some other ring though no packed file has their number. A set marked unreadable ends
 * the check at once with a single fault.
 */
#include "check/ring_readback.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "analysis/data_end.h"
#include "analysis/identify_image.h"
#include "check/wording.h"
#include "core/errors.h"
#include "core/far_pointer.h"
#include "core/file_io.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/ring_kinds.h"
#include "packer/ring_files.h"

namespace tonvale {
namespace {

FarBytes FarAt(std::span<const std::uint8_t> bytes) {
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// Adds in 64 bits, so a large address plus a size cannot wrap around. Each Slice in this file is
// taken only after this test has passed.
bool Inside(const Image& image, std::int64_t offset, std::int64_t count) {
    return offset >= 0 && count >= 0 && offset + count <= image.Size();
}

// Whether the packer writes a 6-byte header in front of a ring's data.
bool HasHeader(const ring& r) {
    return r.type == RingType::Empty || (KindOf(r.type).header && r.type != RingType::WavBare);
}

// Where the file's bytes should be and whether they are; an empty text when they are. A srt or x01 carries no
// size, so its data must also end where the file does: a file cut short after packing shows so.
std::string DataFault(const Image& image, std::uint8_t type, std::int32_t offset, std::span<const std::uint8_t> file) {
    const auto size = std::ssize(file);
    if (!Inside(image, offset, size))
        return "its " + Counted(size, "byte") + " at " + Hex6(offset) + " would lie outside the image";
    const auto there = image.Slice(offset, size);
    // Both ranges have the file's length, so reaching the end of one means that every byte
    // matched.
    const auto differ = std::ranges::mismatch(there, file).in1;
    if (differ != there.end())
        return "the bytes at " + Hex6(offset) + " differ from the file's from byte " +
               std::to_string(differ - there.begin()) + " on";
    if (type != RingType::Srt && type != RingType::X01) return {};
    // The length is measured on the image from the data's start up to the image's end, so it can
    // exceed the file: data that run 120 bytes against a file of 100 are a fault, while a length
    // up to the file's size passes.
    const auto rest = image.Slice(offset, image.Size() - offset);
    const std::int32_t length = type == RingType::Srt ? SrtLength(rest) : X01Length(rest);
    if (length <= size) return {};
    return "its data at " + Hex6(offset) + " run " + Counted(length, "byte") + ", the file holds " +
           std::to_string(size) + ": the file is shorter than what was packed";
}

// What is wrong with one ring file's place in the patched image, or an empty text.
std::string RingFault(const Image& image, const ring& r, std::span<const std::uint8_t, 8> entry, std::int32_t base) {
    const std::uint8_t type = r.type == RingType::Empty ? RingType::Srt : r.type;  // a .rit's entry says srt
    // An entry holds the id in byte 0, the type in byte 2 and the far pointer in bytes 4 to 7. The
    // first mismatch is returned, so a ring gets at most one fault.
    if (entry[0] != r.id) return "holds the id " + Hex2(entry[0]) + ", the file name says " + Hex2(r.id);
    if (entry[2] != type) return "holds the type " + Hex2(entry[2]) + ", the file's kind is " + Hex2(type);
    const FarBytes pointer = FarAt(entry.subspan<4>());
    // A blank must have a pointer of four zero bytes, and there is no data to compare, so the file
    // is not opened.
    if (r.size == 0) return pointer == FarBytes{} ? "" : "points to data, but the file is a blank";
    if (pointer == FarBytes{}) return "points nowhere";

    std::vector<std::uint8_t> file;
    try {
        file = InputFile(ToPath(r.name)).ReadAll(kMaxRingSize);
    } catch (const IoError& e) {
        // Cuts the file name and the two characters after it off the message, because the caller
        // puts the name in front itself. This relies on the error text beginning with that name.
        return "cannot be read again: " + std::string(e.what()).substr(r.name.size() + 2);
    }
    const std::int32_t link = DecodeFar(kDefaultPageSize, base, pointer);
    // Without a header the entry's pointer leads straight to the data; otherwise it leads to the
    // header, whose first four bytes are the pointer to the data.
    if (!HasHeader(r)) return DataFault(image, r.type, link, file);
    if (!Inside(image, link, kHeaderSize)) return "points to " + Hex6(link) + ", where no header fits in the image";
    const auto header = image.Slice(link, kHeaderSize);
    // The size is stored low byte first: 0x34 0x12 gives 52 + 256 * 18 = 4660.
    const std::int32_t size = header[4] + 256 * header[5];
    if (size != std::ssize(file))
        return "leads to the header at " + Hex6(link) + ", which gives " + Counted(size, "byte") + ", the file holds " +
               std::to_string(file.size());
    return DataFault(image, r.type, DecodeFar(kDefaultPageSize, base, FarAt(header)), file);
}

// Whether a folder entry's path makes it a file of the set: the stem, then "NN_II" and a ring file's extension.
bool NamedInSet(const std::string& path, const std::string& stem) {
    constexpr std::size_t kTail = std::string_view("NN_II.ext").size();
    // The length test comes first, as it keeps the indexes and the substr below in range. Whether
    // NN are hex digits is not tested here, so PassedOver has to cope with a name that gives no
    // number.
    if (path.size() < stem.size() + kTail || path[path.size() - 7] != '_' || path[path.size() - 4] != '.') return false;
    if (!SameFileName(std::string_view(path).substr(0, path.size() - kTail), stem)) return false;
    const std::string_view extension = std::string_view(path).substr(path.size() - 4);
    return std::ranges::any_of(kRingKinds, [&](const RingKind& k) { return k.extension == extension; });
}

// Why packing passed over a file named in the set, as far as the check can tell.
std::string PassedOver(const std::string& path, bool isFolder, std::int32_t NUM,
                       const std::map<int, std::string>& numbers) {
    if (isFolder) return "is a folder, not a ring file";
    std::int64_t size = 0;
    try {
        size = RingFileSize(path);
    } catch (const IoError& e) {
        return "cannot be read: " + std::string(e.what()).substr(path.size() + 2);
    }
    if (size > kMaxRingSize)
        return "holds " + Counted(size, "byte") + ", more than the " + std::to_string(kMaxRingSize) + " of a ring";
    if (size == 0 && !path.ends_with(".rit")) return "is empty";
    const auto number = TryHexToInt(path.substr(path.size() - 9, 2));
    // Entries count from 0, so with 100 entries a file numbered 64 in hex, which is 100, is the
    // first one past the end.
    if (number && *number >= NUM)
        return "its number " + Hex2(static_cast<std::uint8_t>(*number)) + " lies past the RIT's " +
               Counted(NUM, "entry", "entries");
    // A name without a valid number skips this lookup and ends at the general answer below.
    if (const auto taken = number ? numbers.find(*number) : numbers.end(); taken != numbers.end())
        return "its number " + Hex2(static_cast<std::uint8_t>(*number)) + " is that of " + taken->second;
    return "was not packed";
}

}  // namespace

CheckPoint CheckRingReadback(const Image& patched, const PackedSet& set, std::int32_t RIT, std::int32_t NUM) {
    const CollectedRings& collected = set.collected;
    if (!set.unreadable.empty())
        return {"the ring files of " + collected.folder + " cannot be read as packing reads them",
                {{set.unreadable, {}}},
                "ring files that do not read back"};
    CheckPoint point;
    const std::int32_t base = ImageBase(patched);
    std::map<int, std::string> numbers;  // the packed files by ring number
    std::set<std::string> packed;
    for (const ring& r : collected.rings) {
        numbers[r.num] = r.name.substr(collected.folder.size());
        // Holds full paths, while the map above holds names without the folder; the folder pass
        // looks up folder plus name here.
        packed.insert(r.name);
    }

    for (const ring& r : collected.rings) {
        const std::int64_t at = RIT + std::int64_t{kEntrySize} * r.num;
        const std::string file = r.name.substr(collected.folder.size());
        if (!Inside(patched, at, kEntrySize)) {
            point.faults.push_back({file + ": its entry at " + Hex6(at) + " lies outside the image", {}});
            continue;
        }
        const auto entry = patched.Slice(at, kEntrySize).first<kEntrySize>();
        if (const std::string why = RingFault(patched, r, entry, base); !why.empty())
            point.faults.push_back({file + ": entry " + Hex2(r.num) + " at " + Hex6(at) + ": " + why, {}});
    }

    std::vector<std::pair<std::string, bool>> passedOver;  // named in the set but not packed; whether a folder
    std::int64_t named = 0;
    ForEachEntry(collected.folder, [&](const std::string& name, bool isFolder) {
        const std::string path = collected.folder + name;
        if (!NamedInSet(path, set.stem)) return;
        ++named;
        if (!packed.contains(path)) passedOver.emplace_back(path, isFolder);
    });
    // Sorting by path makes the order of the faults independent of the order in which the folder
    // lists its entries.
    std::ranges::sort(passedOver);
    for (const auto& [path, isFolder] : passedOver)
        point.faults.push_back(
            {path.substr(collected.folder.size()) + ": " + PassedOver(path, isFolder, NUM, numbers), {}});

    // Packing fills the entries that no file gives with the largest ring's id and type.
    if (!collected.rings.empty()) {
        // Takes the first ring as the largest, so this relies on the set keeping its largest ring
        // in front.
        const ring& largest = collected.rings.front();
        for (std::int32_t n = 0; n < NUM; ++n) {
            const std::int64_t at = RIT + std::int64_t{kEntrySize} * n;
            if (numbers.contains(n) || !Inside(patched, at, kEntrySize)) continue;
            const auto entry = patched.Slice(at, kEntrySize);
            // An entry with the filler's id and type is what packing leaves where no file was
            // given, so it is no fault.
            if (entry[0] == largest.id && entry[2] == largest.type) continue;
            // No folder entry stands for this missing file, so it is counted here to keep the
            // headline's total in step: 10 named files and 2 such entries read as "2 of 12".
            ++named;
            point.faults.push_back({"entry " + Hex2(static_cast<std::uint8_t>(n)) + " at " + Hex6(at) +
                                        " holds the ring " + Hex2(entry[0]) + " of type " + Hex2(entry[2]) +
                                        ", but no file of the set has the number " +
                                        Hex2(static_cast<std::uint8_t>(n)) + ": its ring file is missing",
                                    {}});
        }
    }

    const std::string files = Counted(std::ssize(collected.rings), "ring file") + " of " + collected.folder;
    if (point.faults.empty()) {
        point.headline = "all " + files + " read back byte for byte from the patched copy";
    } else {
        point.headline = "ring files of " + collected.folder +
                         " that do not read back from the patched copy: " + std::to_string(point.faults.size()) +
                         " of " + std::to_string(named);
        point.reason = "ring files that do not read back";
    }
    return point;
}

}  // namespace tonvale
