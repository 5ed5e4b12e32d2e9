#include "packer/packed_table.h"

#include "core/number_text.h"
#include "core/ring_kinds.h"

namespace tonvale {
namespace {

std::string HexOrEmpty(std::int32_t offset) {
    return offset == 0 ? std::string() : Hex6(offset);
}

}  // namespace

void ShowPackedTable(Grid& table, const std::vector<ring>& RingList) {
    // Cut to the header and one data row first, so that the selection and the view start at the first row.
    table.SetRowCount(2);
    for (std::size_t i = 0; i < RingList.size(); ++i) {
        const ring& r = RingList[i];
        table.RowAt(static_cast<int>(i) + 1) = {Hex2(r.num),
                                                Hex2(r.id),
                                                TypeText(r),
                                                Hex6(r.entry),
                                                HexOrEmpty(r.link),
                                                HexOrEmpty(r.offset),
                                                r.size == 0 ? std::string() : std::to_string(r.size)};
        table.SetRowCount(table.RowCount() + 1);
    }
    table.SetRowCount(table.RowCount() - 1);
}

}  // namespace tonvale
