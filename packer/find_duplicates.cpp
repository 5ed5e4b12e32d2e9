#include "core/number_text.h"
#include "packer/collect_rings.h"

namespace tonvale {

void FindDuplicates(Session& session, Ui& ui, RingFiles& files) {
    std::vector<ring>& rings = session.RingList;
    session.log.Add("Searching dupes...");
    session.progress.min = 0;
    session.progress.max = static_cast<int>(rings.size());
    int count = 0;
    std::int64_t bytes = 0;
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        ui.Pump();
        session.progress.position = static_cast<int>(i);
        if (rings[i].size == 0 || rings[i].offset != UNPLACED) continue;
        if (session.options.LogDup) session.log.Add(Hex2(rings[i].num) + ":");
        for (std::size_t j = i + 1; j < rings.size(); ++j) {
            if (rings[j].size != rings[i].size || files.Bytes(i, rings[i]) != files.Bytes(j, rings[j])) continue;
            if (session.options.LogDup) session.log.Append(std::string(" ").append(Hex2(rings[j].num)));
            ++count;
            bytes += rings[j].size;
            rings[j].offset = static_cast<std::int32_t>(i);
            rings[j].size = 0;
        }
    }
    session.log.Add("Duplicate rings: " + std::to_string(count) + " (" + std::to_string(bytes) + " b)");
    session.log.Add("---");
}

}  // namespace tonvale
