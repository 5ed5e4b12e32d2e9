#include "packer/collect_rings.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/errors.h"
#include "core/number_text.h"
#include "core/ordering.h"
#include "core/paths.h"
#include "core/ring_kinds.h"
#include "packer/ring_files.h"

namespace tonvale {
namespace {

// A ring file's path ends in ten characters of fixed shape: "_NN_II.ext".
constexpr std::size_t kTailLength = 9;  // "NN_II.ext", behind the folder, the mask and the first "_"

// The files of a folder as folder + name, in the order the file system gives them. Subfolders are passed over.
std::vector<std::string> ListFiles(const std::string& folder, Ui& ui) {
    std::vector<std::string> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(ToPath(folder), ec), end; !ec && entry != end; entry.increment(ec)) {
        ui.Pump();
        std::error_code typeError;
        if (!entry->is_directory(typeError)) files.push_back(folder + ToText(entry->path().filename()));
    }
    if (ec) throw IoError(folder, ec.message());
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

std::vector<ring> RingsOf(const std::vector<std::string>& candidates, std::string_view chosen, std::int32_t base,
                          std::int32_t NUM) {
    std::vector<ring> rings;
    const std::string_view stem = AllButLast(chosen, kTailLength);
    std::array<bool, 256> taken{};
    for (const std::string& path : candidates) {
        const std::size_t length = path.size();
        if (length < kTailLength || path[length - 7] != '_') continue;
        if (AllButLast(path, kTailLength) != stem) continue;

        const std::int64_t size = RingFileSize(path);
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

}  // namespace

std::optional<CollectedRings> CollectRings(Ui& ui, std::string& openDialogFileName, Log& log, std::int32_t base,
                                           std::int32_t NUM) {
    const auto chosen = ui.ChooseFile("Select any ring of needed mask", 1);
    if (!chosen) return std::nullopt;
    openDialogFileName = *chosen;
    // Dialogs give absolute paths; a relative one is taken from the current directory.
    std::error_code ec;
    const std::string path = ToText(std::filesystem::absolute(ToPath(*chosen), ec));
    if (ec) throw IoError(*chosen, ec.message());
    std::string folder = path.substr(0, path.rfind(kSeparator) + 1);

    const std::vector<std::string> candidates = ListFiles(folder, ui);
    log.Add("Reading rings...");
    std::vector<ring> rings = RingsOf(candidates, path, base, NUM);
    ExchangeSort(rings, [](const ring& a, const ring& b) { return a.size > b.size; });
    return CollectedRings{.folder = std::move(folder), .rings = std::move(rings)};
}

}  // namespace tonvale
