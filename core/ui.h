#pragma once

#include <optional>
#include <string>

namespace tonvale {

// What only a front end can do for a command: the window answers with dialogs and its event loop, the command
// line with its flags and a progress bar, the tests with a script.
class Ui {
public:
    virtual ~Ui() = default;

    // The open dialog: a chosen file's path, or nothing when the user cancels. filterIndex 1 lists rings,
    // 2 firmware images, 3 sound files (offered alone).
    virtual std::optional<std::string> ChooseFile(const std::string& title, int filterIndex) = 0;
    // The folder browser: a chosen folder's path, or nothing when the user cancels.
    virtual std::optional<std::string> ChooseFolder(const std::string& title) = 0;
    // The save dialog: the path of a file to write, proposedPath offered first, or nothing when the user
    // cancels. A front end without one cancels.
    virtual std::optional<std::string> ChooseSaveFile(const std::string& /*title*/,
                                                      const std::string& /*proposedPath*/) {
        return std::nullopt;
    }
    // Lets the front end repaint, take input and show progress. Long loops call it often; it decides itself
    // how often to do real work.
    virtual void Pump() = 0;
    // Whether Pump does nothing all through a command (a command line that draws no bar, a search nobody
    // watches): a loop that would pump at every one of its tiny steps may then leave the calls out.
    [[nodiscard]] virtual bool PumpsNothing() const { return false; }
    // An error that ended a command.
    virtual void ShowError(const std::string& message) = 0;
    // After a patch was written: offer to open it with its associated program and close.
    virtual void OfferOpenPatch(const std::string& patchPath) = 0;
    // How the front end names an option (its field name in Options) in an error: the window names its box.
    [[nodiscard]] virtual std::string OptionName(const std::string& option) const;
};

}  // namespace tonvale
