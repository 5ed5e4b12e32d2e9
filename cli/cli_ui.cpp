#include "cli/cli_ui.h"

#include <algorithm>

#include "cli/cli_paths.h"
#include "core/command.h"

namespace tonvale {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

}  // namespace

CliUi::CliUi(const Session& session, std::ostream& err, bool drawProgress)
    : session_(session), err_(err), drawProgress_(drawProgress), lastDrawn_(std::chrono::steady_clock::now()) {}

std::optional<std::string> CliUi::ChooseFile(const std::string&, int) {
    return file;
}

// The folder browser can make a new folder; the command line makes the given one, with its parents.
std::optional<std::string> CliUi::ChooseFolder(const std::string&) {
    if (folder) MakeFolders(*folder);
    return folder;
}

void CliUi::Pump() {
    if (!drawProgress_) return;
    const auto now = std::chrono::steady_clock::now();
    // A command that ends within the first interval shows no bar at all.
    if (now - lastDrawn_ < kRedrawEvery) return;
    const Progress& progress = session_.progress;
    if (progress.max <= progress.min) return;
    lastDrawn_ = now;

    const double done =
        std::clamp(double(progress.position - progress.min) / double(progress.max - progress.min), 0.0, 1.0);
    const int filled = static_cast<int>(done * kBarWidth);
    err_ << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] "
         << static_cast<int>(done * 100) << "%  " << std::flush;
    barShown_ = true;
}

void CliUi::EndProgress() {
    if (!barShown_) return;
    err_ << '\r' << std::string(kBarWidth + 10, ' ') << '\r' << std::flush;
    barShown_ = false;
}

// The command boundary shows an error from its handler, so the error being handled is the one shown.
void CliUi::ShowError(const std::string& message) {
    EndProgress();
    err_ << "tonvale: " << message << '\n';
    failure = Failure{message, FailureFile(std::current_exception())};
}

// The window offers to open the patch and close; a command line has nothing to open it in.
void CliUi::OfferOpenPatch(const std::string&) {}

// The flags that set the options' texts.
std::string CliUi::OptionName(const std::string& option) const {
    if (option == "MinNumRing") return "--rit-min";
    if (option == "FreeLen") return "--free-len";
    return Ui::OptionName(option);
}

}  // namespace tonvale
