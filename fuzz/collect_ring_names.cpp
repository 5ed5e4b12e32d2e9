#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/file_io.h"
#include "core/paths.h"
#include "core/session.h"
#include "fuzz/byte_reader.h"
#include "fuzz/drivers.h"
#include "fuzz/fixed_ui.h"
#include "fuzz/outcomes.h"
#include "fuzz/scratch.h"
#include "packer/collect_rings.h"
#include "packer/find_duplicates.h"

namespace tonvale::fuzz {
namespace {

namespace fs = std::filesystem;

// What an entry's first character makes of it: a file of one of these sizes, or a subfolder.
constexpr std::array<std::int64_t, 5> kSizes = {0, 1, 40, kMaxRingSize, kMaxRingSize + 1};
constexpr std::size_t kKinds = kSizes.size() + 1;

// Makes the entry; names the file system cannot hold (too long, with a separator) are passed over.
void MakeEntry(const fs::path& folder, std::string_view entry, std::size_t index) {
    const std::string_view name = entry.substr(1);
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != name.npos)
        return;
    const fs::path path = folder / ToPath(name);
    const std::size_t kind = static_cast<std::uint8_t>(entry.front()) % kKinds;
    std::error_code ignored;
    if (kind == kSizes.size()) {
        fs::create_directory(path, ignored);
        return;
    }
    // Files of one size hold one of two contents, so that some of them are duplicates.
    const std::string bytes(static_cast<std::size_t>(kSizes[kind]), static_cast<char>(index % 2));
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

// Input: NUM, a byte whose lowest bit asks for a base of 0x800000, then the folder's entries, one a line, each a
// kind character and a name. The first entry's name is the chosen file.
void CollectRingNames(Input input) {
    ByteReader reader(input);
    const std::int32_t NUM = reader.Byte();
    const std::int32_t base = (reader.Byte() & 1) != 0 ? 0x800000 : kDefaultPackerBase;
    const fs::path folder = EmptyScratchFolder("rings");
    std::string_view entries = reader.RestText();
    std::string chosen = ToText(folder) + kSeparator;
    for (std::size_t index = 0; !entries.empty(); ++index) {
        const std::string_view entry = entries.substr(0, entries.find('\n'));
        entries.remove_prefix(std::min(entry.size() + 1, entries.size()));
        if (entry.empty()) continue;
        if (index == 0) chosen += entry.substr(1);
        MakeEntry(folder, entry, index);
    }

    Session session;
    FixedUi ui(chosen);
    const CommandScope inputs(session.files);
    RunToErrors([&] {
        auto collected = CollectRings(ui, session.openDialogFileName, session.log, base, NUM, &session.files);
        if (!collected) return;
        std::array<bool, 256> taken{};
        for (const ring& r : collected->rings) {
            Expect(r.num < NUM && !taken[r.num], "ring number " + std::to_string(r.num) + " collected twice or >= NUM");
            taken[r.num] = true;
        }
        session.RingList = std::move(collected->rings);
        RingFiles files(&session.files);
        FindDuplicates(session.RingList, files, session.options, session.log, session.progress, ui);
        // Placement takes a duplicate's place from its first copy, which it finds before it in the list.
        for (std::size_t i = 0; i < session.RingList.size(); ++i) {
            const ring& r = session.RingList[i];
            if (!r.firstCopy) continue;
            Expect(r.size == 0 && r.offset == UNPLACED && *r.firstCopy < i && !session.RingList[*r.firstCopy].firstCopy,
                   "ring " + std::to_string(i) + " is marked as a duplicate of ring " + std::to_string(*r.firstCopy) +
                       ", which is no first copy before it");
        }
    });
}

}  // namespace tonvale::fuzz
