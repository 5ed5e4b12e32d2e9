#include "packer/collect_rings.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/number_text.h"
#include "core/ordering.h"
#include "core/paths.h"
#include "core/ring_kinds.h"
#include "packer/ring_files.h"

namespace tonvale {
namespace {

// A ring file's path ends in ten characters of fixed shape: "_NN_II.ext".
constexpr std::size_t kTailLength = 9;  // "NN_II.ext", behind the folder, the mask and the first "_"

// The files of a folder as folder + name, in the order the file system gives them, pumping once per file.
// Subfolders are passed over.
std::vector<std::string> ListFiles(const std::string& folder, const std::function<void()>& pump) {
    std::vector<std::string> files;
    ForEachEntry(folder, [&](const std::string& name, bool isFolder) {
        if (pump) pump();
        if (!isFolder) files.push_back(folder + name);
    });
    return files;
}

// The kind of a ring file by the three letters of its extension. Two kinds share ".wav": the image's base
// decides between them.
std::optional<std::uint8_t> TypeOf(std::string_view letters, std::int32_t base) {
    if (letters == "wav") return base >= 0x800000 ? RingType::WavBare : RingType::Wav;
    for (const RingKind& kind : kRingKinds)
        if (kind.extension.substr(1) == letters) return kind.type;
    return std::nullopt;
}

// The two hex digits of a ring file's name at at; a name whose digits are not hex ends the command, naming the file.
std::int32_t NumberInName(const std::string& path, std::size_t at) {
    const std::string digits = path.substr(at, 2);
    const auto number = TryHexToInt(digits);
    if (!number) throw ConvertError::In(path, digits);
    return *number;
}

std::string_view AllButLast(std::string_view text, std::size_t count) {
    return text.substr(0, text.size() > count ? text.size() - count : 0);
}

bool HasRingTail(std::string_view path) {
    return path.size() >= kTailLength && path[path.size() - 7] == '_';
}

// Whether path's name is stem (folder and mask) followed by "_NN_II.ext", compared as the system compares names.
bool InSetOf(std::string_view path, std::string_view stem) {
    return HasRingTail(path) && SameFileName(AllButLast(path, kTailLength), stem);
}

std::vector<ring> RingsOf(const std::vector<std::string>& candidates, std::string_view stem, std::int32_t base,
                          std::int32_t NUM, CommandFiles* command) {
    std::vector<ring> rings;
    std::array<bool, 256> taken{};
    for (const std::string& path : candidates) {
        const std::size_t length = path.size();
        if (!InSetOf(path, stem)) continue;

        const std::int64_t size = RingFileSize(path, command);
        if (size > kMaxRingSize) continue;
        const std::string_view letters = std::string_view(path).substr(length - 3);
        if (size == 0 && letters != "rit") continue;
        const auto type = TypeOf(letters, base);
        if (!type) continue;
        const std::int32_t number = NumberInName(path, length - 9);
        if (number >= NUM || taken[static_cast<std::size_t>(number)]) continue;

        taken[static_cast<std::size_t>(number)] = true;
        ring r;
        r.num = static_cast<std::uint8_t>(number);
        r.id = static_cast<std::uint8_t>(NumberInName(path, length - 6));
        r.type = *type;
        r.offset = UNPLACED;
        r.size = static_cast<std::int32_t>(size);
        r.name = path;
        rings.push_back(std::move(r));
    }
    return rings;
}

CollectedRings LargestFirst(const std::string& folder, std::vector<ring> rings) {
    ExchangeSort(rings, [](const ring& a, const ring& b) { return a.size > b.size; });
    return CollectedRings{.folder = folder, .rings = std::move(rings)};
}

}  // namespace

std::vector<std::string> RingStems(const std::string& folder) {
    std::set<std::string> stems;
    for (const std::string& path : ListFiles(folder, {})) {
        const std::string_view name = std::string_view(path).substr(folder.size());
        if (HasRingTail(name) && TypeOf(name.substr(name.size() - 3), kDefaultPackerBase))
            stems.emplace(AllButLast(name, kTailLength));
    }
    // Stems that name the same set to the system (differing in case, on Windows) are one set, as packing takes it.
    std::vector<std::string> sets;
    for (const std::string& stem : stems)
        if (std::none_of(sets.begin(), sets.end(), [&](const std::string& set) { return SameFileName(set, stem); }))
            sets.push_back(stem);
    return sets;
}

CollectedRings CollectRingSet(const std::string& folder, const std::string& stem, std::int32_t base, std::int32_t NUM,
                              const std::function<void()>& pump) {
    return LargestFirst(folder, RingsOf(ListFiles(folder, pump), folder + stem, base, NUM, nullptr));
}

std::vector<std::string> RingSetCandidates(const std::string& chosen) {
    const std::string folder = chosen.substr(0, chosen.rfind(kSeparator) + 1);
    const std::string_view stem = AllButLast(chosen, kTailLength);
    std::vector<std::string> files;
    try {
        files = ListFiles(folder, {});
    } catch (const IoError&) {
        return {};
    }
    std::erase_if(files, [&](const std::string& path) { return !InSetOf(path, stem); });
    return files;
}

std::optional<CollectedRings> CollectRings(Ui& ui, std::string& openDialogFileName, Log& log, std::int32_t base,
                                           std::int32_t NUM, CommandFiles* command) {
    const auto chosen = ui.ChooseFile("Select any ring of needed mask", 1);
    if (!chosen) return std::nullopt;
    openDialogFileName = *chosen;
    // Dialogs give absolute paths; a relative one is taken from the current directory.
    std::error_code ec;
    const std::string path = ToText(std::filesystem::absolute(ToPath(*chosen), ec));
    if (ec) throw IoError(*chosen, ec.message());
    const std::string folder = path.substr(0, path.rfind(kSeparator) + 1);

    const std::vector<std::string> candidates = ListFiles(folder, [&ui] { ui.Pump(); });
    log.Add("Reading rings...");
    return LargestFirst(folder, RingsOf(candidates, AllButLast(path, kTailLength), base, NUM, command));
}

}  // namespace tonvale
