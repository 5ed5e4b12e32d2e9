#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QElapsedTimer>
#include <QFileDialog>

#include "core/ui.h"

namespace tonvale {

class MainWindow;

// The open dialog: the two filters (rings, firmware images) with entry filterIndex (from 1) selected, existing
// files only, hidden files shown, starting at the program's current file.
[[nodiscard]] std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& title, int filterIndex,
                                                          const QString& currentFile);
// An open dialog for a patch: patches listed, existing files only, starting at currentFile.
[[nodiscard]] std::unique_ptr<QFileDialog> MakePatchOpenDialog(QWidget* parent, const QString& title,
                                                               const QString& currentFile);
// The folder browser: folders only, with a button that makes a new folder.
[[nodiscard]] std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* parent, const QString& title);
// What a save dialog saves: a free-blocks file (ini files listed, a name without an extension gets ".ini"),
// or any file.
enum class SaveKind { Ini, AnyFile };
// The save dialog: any file name, proposedPath offered, an existing file replaced only when the user agrees.
[[nodiscard]] std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& title,
                                                          const QString& proposedPath, SaveKind kind = SaveKind::Ini);

// What the window does for a command: real dialogs, the error box, the exit prompt, and a pump that shows
// the Session and handles pending events.
class QtUi final : public Ui {
public:
    // A pump shows the Session and handles events when this much time passed since the last one that did.
    static constexpr qint64 kPumpIntervalMs = 15;

    explicit QtUi(MainWindow& window);

    std::optional<std::string> ChooseFile(const std::string& title, int filterIndex) override;
    std::optional<std::string> ChooseFolder(const std::string& title) override;
    std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& proposedPath) override;
    void Pump() override;
    void ShowError(const std::string& message) override;
    void OfferOpenPatch(const std::string& patchPath) override;

    // A command begins: its first pump waits the interval too, so a short command pumps not at all.
    void CommandStarting() { lastPump_ = clock_.elapsed(); }

private:
    MainWindow& window_;
    QElapsedTimer clock_;
    qint64 lastPump_ = 0;  // when the last real pump ended, or the current command began
    qint64 lastClockRead_ = 0;
    int stride_ = 1;  // the calls from one clock read to the next
    int untilClockRead_ = 1;
};

}  // namespace tonvale
