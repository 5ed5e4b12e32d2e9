#pragma once

#include <memory>
#include <optional>

#include <QDialog>

#include "app/patch_commands.h"

class QDialogButtonBox;
class QFileDialog;
class QLineEdit;
class QListWidget;

namespace tonvale {

// The form of a patch task: one line per file the task takes, each with a button that opens the matching
// dialog. OK is enabled once every file the task needs is named; an output that names the image itself is
// refused, by its save dialog and by OK.
class PatchFilesDialog final : public QDialog {
    Q_OBJECT
public:
    PatchFilesDialog(PatchTask task, const PatchFiles& proposed, const QString& freeIniPath, QWidget* parent);

    [[nodiscard]] PatchFiles Files() const;
    [[nodiscard]] QLineEdit* Field(const char* name) const;
    // The list of other patches of a check; nullptr for the other tasks.
    [[nodiscard]] QListWidget* Others() const { return others_; }

    void accept() override;

private:
    QLineEdit* AddFileRow(const char* name, const QString& label, const std::string& text);
    void AddOthersRow(const std::vector<std::string>& others);
    void BrowseOpen(QLineEdit* field, const std::unique_ptr<QFileDialog>& dialog);
    void BrowseFolder(QLineEdit* field);
    void BrowseOutput(QLineEdit* field);
    [[nodiscard]] bool NamesImage(const QString& output) const;
    void ShowReady();

    PatchTask task_;
    QLineEdit* image_ = nullptr;
    QLineEdit* patch_ = nullptr;
    QLineEdit* rings_ = nullptr;
    QListWidget* others_ = nullptr;
    QLineEdit* output_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

class MainWindow;

// The patch dialogs of the window: the form, and the verdict in a message box over the window as it shows the
// check's lines.
class QtPatchDialogs final : public PatchDialogs {
public:
    QtPatchDialogs(MainWindow& window, const std::string& workDir) : window_(window), workDir_(workDir) {}

    std::optional<PatchFiles> ChooseFiles(PatchTask task, const PatchFiles& proposed) override;
    void ShowVerdict(const std::string& verdict, bool safe) override;

private:
    MainWindow& window_;
    const std::string& workDir_;
};

}  // namespace tonvale
