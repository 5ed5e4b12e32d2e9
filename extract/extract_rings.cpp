#include "extract/extract_rings.h"

#include <memory>
#include <string_view>

#include "core/file_io.h"
#include "core/image.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "extract/ring_file_name.h"

namespace tonvale {
namespace {

constexpr int kNumberColumn = 0;
constexpr int kRitColumn = 3;

// The first cell of the current row, which names the ring; a row that is not there reads as empty.
std::string_view CurrentNumberCell(const Grid& table) {
    if (table.currentRow < 0 || table.currentRow >= table.RowCount()) return {};
    return table.Cell(kNumberColumn, table.currentRow);
}

}  // namespace

Outcome ExtractRings(Session& session, Ui& ui, int first, int last) {
    const IdleOnReturn idle(session);
    const std::string dir = ui.ChooseFolder("Choose dir to extract rings to").value_or("");
    if (dir.empty()) return Outcome::Cancelled;
    const std::string mask = session.options.AddMask ? MaskOf(session.openDialogFileName) : "";
    SetBusy(session);
    session.log.Add("");
    session.log.Add("extracting to " + JoinPath(dir, "..."));
    session.progress.max = static_cast<int>(session.RingList.size()) - 1;
    session.progress.min = 0;

    // The bytes the analysis read, so that a command reads its image once; the file when no analysis kept them.
    std::shared_ptr<const Image> image = session.image;
    if (!image) image = std::make_shared<const Image>(Image::Load(ToPath(session.openDialogFileName), &session.files));
    std::int64_t bytes = 0;
    for (int i = first; i <= last; ++i) {
        ui.Pump();
        session.progress.position = i;
        const ring& r = session.RingList.at(static_cast<std::size_t>(i));
        // The bytes are taken before the file is touched: data outside the image leaves an older file as it was.
        const auto data = r.size > 0 ? image->Slice(r.offset, r.size) : std::span<const std::uint8_t>();
        const std::string fileName = RingFileName(dir, mask, r);
        WriteWholeFile(ToPath(fileName), data, OutputName::Made, &session.files);
        session.findings.extracted.push_back(fileName);
        bytes += static_cast<std::int64_t>(data.size());
    }

    const std::int64_t count = std::int64_t{last} - first + 1;
    session.log.Add("done. " + std::to_string(count) + "ring(s) succesfully extracted (" + std::to_string(bytes) +
                    "b)");
    return Outcome::Done;
}

Outcome SaveThis(Session& session, Ui& ui) {
    if (session.ringListFromPatch) return Outcome::Cancelled;
    (void)HexToInt(CurrentNumberCell(session.table));  // a row that names no ring ends here
    const std::int32_t entry = HexToInt(session.table.Cell(kRitColumn, session.table.currentRow));
    const auto& rings = session.RingList;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        if (rings[i].entry == entry) return ExtractRings(session, ui, static_cast<int>(i), static_cast<int>(i));
    }
    return ExtractRings(session, ui, 0, -1);  // the row's data was not found: no record, no file
}

Outcome SaveAll(Session& session, Ui& ui) {
    if (session.ringListFromPatch || session.RingList.empty()) return Outcome::Cancelled;
    return ExtractRings(session, ui, 0, static_cast<int>(session.RingList.size()) - 1);
}

}  // namespace tonvale
