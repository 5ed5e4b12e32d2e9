#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QMainWindow>

#include "app/patch_commands.h"
#include "app/ring_player.h"
#include "core/command.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;

namespace tonvale {

class ExitPrompt;
class MeterLabels;
class MeterWidget;
class OptionsPage;
class QtPatchDialogs;
class QtUi;
class RingTableView;

// The main window: a view of the Session (log, meter, ring table, options, progress, menu) and the place
// where the menu and the table's popup start commands.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and runs the start-up: the settings, the table header and the free blocks.
    explicit MainWindow(Session& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] Session& session() { return session_; }
    // The Ui the commands get: the window's own unless a test injects another (nullptr: the own again).
    void SetUi(Ui* ui) { injectedUi_ = ui; }
    [[nodiscard]] Ui& CommandUi();
    [[nodiscard]] QtUi& OwnUi() { return *qtUi_; }
    [[nodiscard]] ExitPrompt& Prompt() { return *prompt_; }
    // The dialogs the patch tasks get: the window's own unless a test injects others (nullptr: the own again).
    void SetPatchDialogs(PatchDialogs* dialogs) { injectedPatchDialogs_ = dialogs; }
    // The player of "play": the system's, made at the first play, unless a test gives another.
    void SetPlayer(std::unique_ptr<RingPlayer> player) { player_ = std::move(player); }
    [[nodiscard]] bool CommandRunning() const { return commandRunning_; }
    [[nodiscard]] bool Closed() const { return closed_; }
    // The settings file could not be read at start-up: it is left as it is, and this run's settings are not saved.
    [[nodiscard]] bool SettingsKept() const { return settingsKept_; }
    // The image the last analysis read; empty when it read none.
    [[nodiscard]] const std::string& AnalysedImage() const { return analysedImage_; }

    // Takes a file as the user's choice: a patch (".vkp") is checked against the analysed image, any other file
    // analysed as an image chosen in the analysis dialog. Refused (false) while a command runs.
    bool OpenFile(const QString& path);

    // Shows the Session in the widgets: log, progress, menu, table, meter and the page in front.
    void ShowSession();

signals:
    // The window was closed and no command runs any more: the program ends.
    void programEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The menu bar's tooltips: why an item is disabled.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    void BuildPatchMenu(QMenu* menu);
    QWidget* BuildLogPage();
    void BuildPopup();
    // The log's context menu: the text box's own (copy, select all) and "Save as free.ini...".
    void OpenLogMenu(QPoint at);
    // Writes the log, lines ended by CR LF, into a file the user chooses; the work folder's free.ini is offered.
    void SaveLogAsFreeIni();
    void InitMainWindow();
    // Runs a command with the window's Ui, or with `ui` when given.
    void Run(const std::function<Outcome(Session&, Ui&)>& command, Ui* ui = nullptr);
    // The analysis, with `image` as the dialog's answer when it is not empty.
    void RunAnalyze(const std::string& image = {});
    void RunPatchTask(PatchTask task, const std::string& patch = {});
    void ShowMenuItems();
    void ShowLog();
    void ShowMeter();
    void ShowMeterLabels();
    void ShowProgress();
    void ShowPopupItems();
    // The record of the current row's ring in RingList, found by its entry as "save this" finds it; nothing
    // for a row that names none.
    [[nodiscard]] const ring* CurrentRing() const;
    // Why the current row's ring cannot be played or replaced; empty when it can.
    [[nodiscard]] QString WhyNotSound() const;
    // "play": plays the current row's ring from the analysed image's bytes, or stops the ring playing.
    void PlayOrStop();
    // "replace with a sound...": a sound fitted to the current row's ring, written into a chosen ring folder.
    void ReplaceWithSound();

    Session& session_;
    std::unique_ptr<QtUi> qtUi_;
    Ui* injectedUi_ = nullptr;
    bool commandRunning_ = false;
    bool closed_ = false;
    bool endAfterCommand_ = false;
    bool settingsKept_ = false;
    std::string analysedImage_;
    std::unique_ptr<QtPatchDialogs> qtPatchDialogs_;
    PatchDialogs* injectedPatchDialogs_ = nullptr;
    // What the log view shows: how many lines, and the log's revision and rewrite revision then.
    std::size_t shownLines_ = 0;
    std::uint64_t shownRevision_ = 0;
    std::uint64_t shownRewrite_ = 0;
    std::vector<std::uint32_t> shownPixels_;  // the meter picture last shown

    QAction* compress_ = nullptr;
    QAction* analyze_ = nullptr;
    QAction* quit_ = nullptr;
    QAction* patch_ = nullptr;  // the patch menu's item in the menu bar
    std::vector<QAction*> patchItems_;
    QAction* saveLog_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* saveThis_ = nullptr;
    QAction* saveAll_ = nullptr;
    QAction* play_ = nullptr;
    QAction* replace_ = nullptr;
    std::unique_ptr<RingPlayer> player_;
    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QMenu* logMenu_ = nullptr;
    std::unique_ptr<MeterLabels> meterLabels_;
    MeterWidget* meter_ = nullptr;
    RingTableView* table_ = nullptr;
    OptionsPage* options_ = nullptr;
    QProgressBar* progress_ = nullptr;
    ExitPrompt* prompt_ = nullptr;
};

}  // namespace tonvale
