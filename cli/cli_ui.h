#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "core/session.h"
#include "core/ui.h"

namespace tonvale {

// The command line's answers to what a command asks of its front end: the dialogs answer with the paths given
// on the command line, progress goes to stderr as a bar (only when stderr is a terminal), errors to stderr.
class CliUi : public Ui {
public:
    CliUi(const Session& session, std::ostream& err, bool drawProgress);

    std::optional<std::string> file;    // what the open dialog answers; nothing: cancel
    std::optional<std::string> folder;  // what the folder browser answers
    std::optional<Failure> failure;     // the last error shown

    std::optional<std::string> ChooseFile(const std::string& title, int filterIndex) override;
    std::optional<std::string> ChooseFolder(const std::string& title) override;
    void Pump() override;
    [[nodiscard]] bool PumpsNothing() const override { return !drawProgress_; }
    void ShowError(const std::string& message) override;
    void OfferOpenPatch(const std::string& patchPath) override;
    [[nodiscard]] std::string OptionName(const std::string& option) const override;

    // Clears the progress bar, when one is drawn, so that what follows starts on a clean line.
    void EndProgress();

private:
    const Session& session_;
    std::ostream& err_;
    bool drawProgress_;
    bool barShown_ = false;
    std::chrono::steady_clock::time_point lastDrawn_;  // or when the Ui was made
};

}  // namespace tonvale
