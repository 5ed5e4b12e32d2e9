#include "analysis/analyze.h"

#include <optional>

#include "analysis/identify_image.h"
#include "core/image.h"
#include "core/paths.h"

namespace tonvale {

Outcome Analyze(Session& session, Ui& ui) {
    const auto chosen = ui.ChooseFile("Select FF for analize", 2);
    if (!chosen) return Outcome::Cancelled;
    session.openDialogFileName = *chosen;

    session.activePage = Page::Log;
    SetBusy(session);
    // An image of a size that is not supported is never read, however large it is.
    const auto path = ToPath(*chosen);
    std::optional<Image> image;
    if (IsSupportedSize(Image::FileSize(path))) image = Image::Load(path);
    const std::string model = image ? IdentifyImage(*image) : std::string();
    session.log.Replace(";" + model);
    if (model.empty()) {
        session.log.Add(";FF is NOT SUPPORTED ...");
        SetIdle(session);
        return Outcome::Stopped;
    }

    SetIdle(session);
    return Outcome::Done;
}

}  // namespace tonvale
