#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/ui.h"

namespace tonvale::fuzz {

// A Ui that chooses one file and cancels every folder dialog: the fuzz drivers and the benchmarks run commands
// with it.
class FixedUi : public Ui {
public:
    explicit FixedUi(std::string file) : file_(std::move(file)) {}

    std::optional<std::string> ChooseFile(const std::string&, int) override { return file_; }
    std::optional<std::string> ChooseFolder(const std::string&) override { return std::nullopt; }
    void Pump() override {}
    void ShowError(const std::string&) override {}
    void OfferOpenPatch(const std::string&) override {}

private:
    std::string file_;
};

}  // namespace tonvale::fuzz
