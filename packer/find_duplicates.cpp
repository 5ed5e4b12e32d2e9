#include "packer/find_duplicates.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/number_text.h"

namespace tonvale {

void FindDuplicates(std::vector<ring>& RingList, RingFiles& files, const Options& options, Log& log, Progress& progress,
                    Ui& ui) {
    log.Add("Searching dupes...");
    progress.min = 0;
    progress.max = static_cast<int>(RingList.size());
    int count = 0;
    std::int64_t bytes = 0;
    // A ring's bytes are compared with another's only when their hashes agree. The files are read in the order
    // the comparisons need them, as a search comparing bytes alone would.
    std::vector<std::optional<std::size_t>> hashes(RingList.size());
    const auto hashOf = [&](std::size_t k) {
        if (!hashes[k]) {
            const auto& content = files.Bytes(k, RingList[k]);
            hashes[k] = std::hash<std::string_view>{}(
                std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
        }
        return *hashes[k];
    };
    for (std::size_t i = 0; i + 1 < RingList.size(); ++i) {
        ui.Pump();
        progress.position = static_cast<int>(i);
        if (RingList[i].size == 0 || RingList[i].firstCopy) continue;
        if (options.LogDup) log.Add(Hex2(RingList[i].num) + ":");
        for (std::size_t j = i + 1; j < RingList.size(); ++j) {
            if (RingList[j].size != RingList[i].size || hashOf(i) != hashOf(j) ||
                files.Bytes(i, RingList[i]) != files.Bytes(j, RingList[j]))
                continue;
            if (options.LogDup) log.Append(std::string(" ").append(Hex2(RingList[j].num)));
            ++count;
            bytes += RingList[j].size;
            RingList[j].firstCopy = i;
            RingList[j].size = 0;
        }
    }
    log.Add("Duplicate rings: " + std::to_string(count) + " (" + std::to_string(bytes) + " b)");
    log.Add("---");
}

}  // namespace tonvale
