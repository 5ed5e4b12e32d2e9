#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ui.h"

namespace tonvale::testing {

// A Ui that answers dialogs from a script and records what the command asked of it.
class ScriptedUi : public Ui {
public:
    std::deque<std::optional<std::string>> files;      // answers to ChooseFile, in order; nothing: cancel
    std::deque<std::optional<std::string>> folders;    // answers to ChooseFolder
    std::deque<std::optional<std::string>> saveFiles;  // answers to ChooseSaveFile
    std::function<void()> onPump;                      // runs at every pump, e.g. to look at the session mid-command

    std::vector<std::string> fileTitles;
    std::vector<int> fileFilters;
    std::vector<std::string> folderTitles;
    std::vector<std::string> saveProposals;  // the paths the save dialogs offered
    std::vector<std::string> errors;
    std::vector<std::string> offeredPatches;
    int pumps = 0;

    std::optional<std::string> ChooseFile(const std::string& title, int filterIndex) override {
        fileTitles.push_back(title);
        fileFilters.push_back(filterIndex);
        return Next(files);
    }
    std::optional<std::string> ChooseFolder(const std::string& title) override {
        folderTitles.push_back(title);
        return Next(folders);
    }
    std::optional<std::string> ChooseSaveFile(const std::string& /*title*/, const std::string& proposedPath) override {
        saveProposals.push_back(proposedPath);
        return Next(saveFiles);
    }
    void Pump() override {
        ++pumps;
        if (onPump) onPump();
    }
    void ShowError(const std::string& message) override { errors.push_back(message); }
    void OfferOpenPatch(const std::string& patchPath) override { offeredPatches.push_back(patchPath); }

private:
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace tonvale::testing
