#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/ui.h"

namespace tonvale {

// A Ui that answers its first open dialog with a given file, as if the user had chosen it there, and hands
// everything else to another Ui.
class GivenFileUi final : public Ui {
public:
    GivenFileUi(Ui& inner, std::string file) : inner_(inner), file_(std::move(file)) {}

    std::optional<std::string> ChooseFile(const std::string& title, int filterIndex) override {
        if (!file_) return inner_.ChooseFile(title, filterIndex);
        return std::exchange(file_, std::nullopt);
    }
    std::optional<std::string> ChooseFolder(const std::string& title) override { return inner_.ChooseFolder(title); }
    std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& proposedPath) override {
        return inner_.ChooseSaveFile(title, proposedPath);
    }
    void Pump() override { inner_.Pump(); }
    [[nodiscard]] bool PumpsNothing() const override { return inner_.PumpsNothing(); }
    void ShowError(const std::string& message) override { inner_.ShowError(message); }
    void OfferOpenPatch(const std::string& patchPath) override { inner_.OfferOpenPatch(patchPath); }
    [[nodiscard]] std::string OptionName(const std::string& option) const override { return inner_.OptionName(option); }

private:
    Ui& inner_;
    std::optional<std::string> file_;
};

}  // namespace tonvale
