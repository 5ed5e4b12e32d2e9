/*
 * Runs the main window over one Session: commands change the session, and ShowSession then copies
 * its log, progress, menu state, table, meter and page to the widgets. Analysing, packing,
 * extracting and the patch tasks go through Run, which lets in one command at a time. While a
 * command pumps events, commandRunning_ disables the items and turns away other requests. Closing
 * the window saves the settings at once, but with a command under way the end of the program is
 * left to Run.
 */
#include "app/main_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>

#include "analysis/analyze.h"
#include "app/application.h"
#include "app/exit_prompt.h"
#include "app/frame_place.h"
#include "app/given_file_ui.h"
#include "app/meter_labels.h"
#include "app/options_page.h"
#include "app/patch_dialog.h"
#include "app/qt_ui.h"
#include "app/replace_ring.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/ring_kinds.h"
#include "core/settings.h"
#include "core/text_file.h"
#include "extract/extract_rings.h"
#include "packer/compress.h"
#include "packer/free_ini.h"
#include "views/qt/meter_widget.h"
#include "views/qt/ring_table_view.h"
#include "views/qt/text.h"
#include "views/ring_table.h"

namespace tonvale {
namespace {

// A fixed-size window with a close box only. A window of its own, not a tool window, so that task bars and
// window switchers list it.
constexpr Qt::WindowFlags kWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
// Where the window's frame stands on the screen.
constexpr QPoint kFramePlace(233, 176);

// Why items are disabled, as their tooltips say.
const QString kBusy = QStringLiteral("A command is running: wait until it ends");
const QString kNoWorkDir =
    QStringLiteral("free.ini names no RIT address: packing stays off until the program is started again");
const QString kNoFreeIni = QStringLiteral(
    "The start-up found no usable free.ini in the work folder: packing comes back when a command ends");
const QString kPatchTable =
    QStringLiteral("The table shows the rings of the last packing run: analyse the image to save rings from it");
const QString kPatchSounds = QStringLiteral(
    "The table shows where the last packing run puts the rings, not the image's rings: analyse the image to play "
    "or replace them");
constexpr int kRitColumn = 3;  // the table column of a row's RIT entry offset
const QString kNoRingRow = QStringLiteral("Select a row of an analysed image's ring");

const std::string kSettingsKept =
    "\nThe file is left as it is: the settings of this run will not be saved.";

// Adding the action to its owner shows it there when the owner is a menu or menu bar; on a plain
// widget it only makes the shortcut work.
QAction* AddAction(QWidget* owner, const char* name, const char* caption, const QKeySequence& keys = {}) {
    auto* action = new QAction(QString::fromLatin1(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    owner->addAction(action);
    return action;
}

// Enables or disables an item; a disabled one says why in its tooltip.
void Gate(QAction* action, bool enabled, const QString& whyNot) {
    action->setEnabled(enabled);
    action->setToolTip(enabled ? QString() : whyNot);
}

// The local file of a drop: exactly one.
QString DroppedFile(const QMimeData* data) {
    // Several files at once, or a link that is not a local file, give an empty string, which the
    // callers take as nothing to open.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().constFirst();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

// Builds all widgets before InitMainWindow, whose ShowSession writes to the log, table, meter,
// progress bar and menu items. Within that, the pages come before the popup, which hooks into the
// table and its selection model.
MainWindow::MainWindow(Session& session, QWidget* parent)
    : QMainWindow(parent, kWindowFlags),
      session_(session),
      qtUi_(std::make_unique<QtUi>(*this)),
      qtPatchDialogs_(std::make_unique<QtPatchDialogs>(*this, session.WorkDir)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tonvale v0.2 by Orm."));
    // Task bars that show a window's icon text list it under the application's title.
    setWindowIconText(QCoreApplication::applicationName());
    setFont(PixelFont(QStringLiteral("Tahoma"), 11));
    setAcceptDrops(true);
    BuildMenu();

    auto* client = new QWidget(this);
    client->setFixedSize(497, 389);
    setCentralWidget(client);
    // Keeps the window at the size its content asks for, so the client's fixed size decides it and
    // the user cannot change it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    pages_ = new QTabWidget(client);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->setGeometry(0, 0, 496, 381);
    pages_->setUsesScrollButtons(false);
    // The tabs must be added in the order of Page's values: the tab index is cast to Page below,
    // and ShowSession casts activePage back to an index.
    pages_->addTab(BuildLogPage(), QStringLiteral("log"));
    auto* ritPage = new QWidget(pages_);
    ritPage->setObjectName(QStringLiteral("TabSheet2"));
    table_ = new RingTableView(session_, ritPage);
    table_->setObjectName(QStringLiteral("RTable"));
    table_->setGeometry(0, 0, 486, 351);
    pages_->addTab(ritPage, QStringLiteral("RIT"));
    options_ = new OptionsPage(session_.options, pages_);
    options_->setObjectName(QStringLiteral("TabSheet3"));
    pages_->addTab(options_, QStringLiteral("options"));
    // Connected after the tabs are in place, because adding the first tab already emits
    // currentChanged and would overwrite activePage.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        session_.activePage = static_cast<Page>(index);
        if (session_.activePage == Page::Rit) table_->setFocus();
    });

    progress_ = new QProgressBar(client);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    // The client is 389 pixels high and clips its children, so of the bar's 21 pixels the top 389
    // - 380 = 9 are seen.
    progress_->setGeometry(0, 380, 496, 21);
    progress_->setTextVisible(false);

    BuildPopup();
    prompt_ = new ExitPrompt(*this);
    PlaceByFrame(*this, kFramePlace);
    InitMainWindow();
}

MainWindow::~MainWindow() = default;

Ui& MainWindow::CommandUi() {
    return injectedUi_ ? *injectedUi_ : *qtUi_;
}

void MainWindow::BuildMenu() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // The filter shows, as a tooltip, why an item of the bar is disabled.
    bar->installEventFilter(this);
    setMenuBar(bar);
    compress_ = AddAction(bar, "compress1", "&compress", QKeySequence(Qt::CTRL | Qt::Key_P));
    analyze_ = AddAction(bar, "extract1", "&analize", QKeySequence::Open);
    quit_ = AddAction(bar, "quit1", "&quit", QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(compress_, &QAction::triggered, this, [this] { Run(Compress); });
    connect(analyze_, &QAction::triggered, this, [this] { RunAnalyze(); });
    connect(quit_, &QAction::triggered, this, &QWidget::close);

    auto* patchMenu = new QMenu(QStringLiteral("pa&tch"), bar);
    patchMenu->setObjectName(QStringLiteral("PatchMenu"));
    patchMenu->setToolTipsVisible(true);
    patch_ = bar->addMenu(patchMenu);
    patch_->setObjectName(QStringLiteral("patch1"));
    BuildPatchMenu(patchMenu);

    // The log's "Save as free.ini...": in its context menu, and on the keyboard wherever the focus is.
    saveLog_ = AddAction(this, "saveasfreeini1", "Save as &free.ini...", QKeySequence::Save);
    connect(saveLog_, &QAction::triggered, this, &MainWindow::SaveLogAsFreeIni);
}

void MainWindow::BuildPatchMenu(QMenu* menu) {
    const struct {
        const char* name;
        const char* caption;
        PatchTask task;
        QKeySequence keys;
    } items[] = {
        {"checkpatch1", "&check...", PatchTask::Check, QKeySequence(Qt::CTRL | Qt::Key_K)},
        {"oldbytes1", "add &old bytes...", PatchTask::AddOldBytes, {}},
        {"applypatch1", "&apply to a copy...", PatchTask::Apply, {}},
        {"undopatch1", "&undo from a patched copy...", PatchTask::Undo, {}},
    };
    for (const auto& item : items) {
        QAction* action = AddAction(menu, item.name, item.caption, item.keys);
        // Copied out of the local table, which is gone by the time the action is triggered.
        const PatchTask task = item.task;
        connect(action, &QAction::triggered, this, [this, task] { RunPatchTask(task); });
        patchItems_.push_back(action);
    }
}

QWidget* MainWindow::BuildLogPage() {
    auto* page = new QWidget(pages_);
    page->setObjectName(QStringLiteral("TabSheet1"));

    memo_ = new QPlainTextEdit(page);
    memo_->setObjectName(QStringLiteral("memo"));
    memo_->setGeometry(0, 0, 416, 351);
    memo_->setReadOnly(true);
    memo_->setTabChangesFocus(true);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selection stays visible while another control has the focus.
    QPalette palette = memo_->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    memo_->setPalette(palette);
    memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo_, &QWidget::customContextMenuRequested, this, &MainWindow::OpenLogMenu);

    meter_ = new MeterWidget(session_, page);
    meter_->setObjectName(QStringLiteral("Meter"));
    meter_->move(465, 0);
    // The labels get the strip between log and meter. QRect::right() is the last pixel inside, 0 +
    // 416 - 1 = 415, so the strip runs from 416 to 465 - 1 = 464.
    meterLabels_ = std::make_unique<MeterLabels>(page, memo_->geometry().right() + 1, meter_->x() - 1);
    connect(meter_, &MeterWidget::readOutChanged, this, &MainWindow::ShowMeterLabels);
    // The focus is set after ShowSession, since that may bring another page to the front.
    connect(meter_, &MeterWidget::rowSelected, this, [this] {
        ShowSession();
        table_->setFocus();
    });
    return page;
}

void MainWindow::BuildPopup() {
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    popup_->setToolTipsVisible(true);
    QAction* copy = AddAction(popup_, "celltoclipboard1", "&cell to clipboard");
    popup_->addSeparator();
    saveThis_ = AddAction(popup_, "savethis1", "save &this");
    saveAll_ = AddAction(popup_, "saveall1", "save &all");
    connect(copy, &QAction::triggered, this, [this] {
        QGuiApplication::clipboard()->setText(ToQString(CellToClipboardText(session_.table, session_.PopupCol)));
    });
    connect(saveThis_, &QAction::triggered, this, [this] { Run(SaveThis); });
    connect(saveAll_, &QAction::triggered, this, [this] { Run(SaveAll); });
    popup_->addSeparator();
    play_ = AddAction(popup_, "play1", "&play");
    replace_ = AddAction(popup_, "replacewithsound1", "&replace with a sound...");
    connect(play_, &QAction::triggered, this, &MainWindow::PlayOrStop);
    connect(replace_, &QAction::triggered, this, &MainWindow::ReplaceWithSound);
    // Space on the table plays its current row, or says why it cannot (eventFilter); the items follow the row.
    table_->installEventFilter(this);
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, &MainWindow::ShowPopupItems);
    connect(popup_, &QMenu::aboutToShow, this, &MainWindow::ShowPopupItems);
    table_->SetPopupMenu(popup_);
}

void MainWindow::OpenLogMenu(QPoint at) {
    delete logMenu_;  // the text box's own items are made for the selection of the moment
    logMenu_ = memo_->createStandardContextMenu(at);
    // The flags are passed along because setParent without them would turn the menu from a popup
    // window into a plain child of the text box.
    logMenu_->setParent(memo_, logMenu_->windowFlags());
    logMenu_->setObjectName(QStringLiteral("LogMenu"));
    logMenu_->setToolTipsVisible(true);
    logMenu_->addSeparator();
    logMenu_->addAction(saveLog_);
    // Returns at once, so the menu has to outlive this call; the next OpenLogMenu deletes it.
    logMenu_->popup(memo_->viewport()->mapToGlobal(at));
}

void MainWindow::SaveLogAsFreeIni() {
    if (commandRunning_) return;  // the log is still being written
    RunStep(CommandUi(), [this] {
        // The proposed place is the work folder, or the current folder while WorkDir is empty.
        const std::string folder = session_.WorkDir.empty() ? CurrentDirText() : session_.WorkDir;
        const auto path = CommandUi().ChooseSaveFile("Save as free.ini", JoinPath(folder, "free.ini"));
        if (path) WriteTextFile(ToPath(*path), session_.log.Lines());
    });
}

void MainWindow::InitMainWindow() {
    // The first step that fails ends the steps that can fail; the table header is written all the same. A
    // settings file that could not be read is never replaced by this run's settings.
    try {
        LoadSettings(session_);
    } catch (...) {
        settingsKept_ = !session_.SettingsPath.empty();  // the file was named, and could not be read
        CommandUi().ShowError(FailureMessage(std::current_exception(), CommandUi()) +
                              (settingsKept_ ? kSettingsKept : std::string()));
    }
    // A failure before the settings file was named leaves settingsKept_ false, so the path has to
    // be tested too: StartUpBlocks runs only after a load that succeeded.
    const bool settingsLoaded = !settingsKept_ && !session_.SettingsPath.empty();
    WriteTableHeader(session_);
    if (settingsLoaded) RunStep(CommandUi(), [this] { StartUpBlocks(session_); });
    options_->ShowOptions();
    ShowSession();
}

// Runs a command to its end and shows the result. The command's questions go to ui when one is
// given, otherwise to CommandUi(). A call made while another command runs returns without doing
// anything.
void MainWindow::Run(const std::function<Outcome(Session&, Ui&)>& command, Ui* ui) {
    if (commandRunning_) return;  // one command at a time, also from the popup while another one pumps
    commandRunning_ = true;
    // Disables the items before the command starts, as the user can reach them whenever it pumps
    // events.
    ShowMenuItems();
    qtUi_->CommandStarting();
    RunCommand(session_, ui != nullptr ? *ui : CommandUi(), command);
    // Cleared before ShowSession, which would otherwise leave the items disabled as busy.
    commandRunning_ = false;
    ShowSession();
    // Comes last: closeEvent left this signal to be sent here because the command was still using
    // the session.
    if (endAfterCommand_) emit programEnded();
}

void MainWindow::RunAnalyze(const std::string& image) {
    // Holding the old image keeps its memory in use, so a newly read image cannot get the same
    // address and pass for the old one in the comparison below.
    const std::shared_ptr<const Image> before = session_.image;
    GivenFileUi given(CommandUi(), image);
    // Without a file name the command asks through the usual Ui; with one, the name answers its
    // first open dialog. The local Ui lasts long enough because Run returns only after the
    // command.
    Run(Analyze, image.empty() ? nullptr : &given);
    // A new image was read, or the analysis gave up the last one.
    if (session_.image != before) analysedImage_ = session_.image ? session_.openDialogFileName : std::string();
}

void MainWindow::RunPatchTask(PatchTask task, const std::string& patch) {
    PatchDialogs& dialogs = injectedPatchDialogs_ ? *injectedPatchDialogs_ : *qtPatchDialogs_;
    const PatchFiles proposed = ProposedFiles(task, analysedImage_, patch, session_.WorkDir);
    // The qualified name picks the free function, which this member of the same name hides. The
    // command's Ui is left unused, as the files are asked for through dialogs.
    Run([&](Session& session, Ui&) { return tonvale::RunPatchTask(session, dialogs, task, proposed); });
}

// Returns false when nothing was started: during a command, after closing or for an empty path.
// True means that the command was called, not that it succeeded.
bool MainWindow::OpenFile(const QString& path) {
    if (commandRunning_ || closed_ || path.isEmpty()) return false;
    // As an open dialog gives it: whole and with the system's separators.
    const std::string file = ToUtf8(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    // Only the part after the last dot counts, in either case: "a.b.VKP" is checked as a patch,
    // "a.vkp.bin" is analysed as an image.
    if (QFileInfo(path).suffix().compare(QStringLiteral("vkp"), Qt::CaseInsensitive) == 0)
        RunPatchTask(PatchTask::Check, file);
    else
        RunAnalyze(file);
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that is not accepted here is shown as refused and brings no drop.
    if (!commandRunning_ && !DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString file = DroppedFile(event->mimeData());
    // Tested again, since a command may have started while the file was dragged; OpenFile tests
    // once more when the timer fires.
    if (commandRunning_ || file.isEmpty()) return;
    event->acceptProposedAction();
    // The command runs after the drop has ended, so that the program the file came from is not kept waiting.
    QTimer::singleShot(0, this, [this, file] { OpenFile(file); });
}

void MainWindow::ShowSession() {
    ShowLog();
    ShowProgress();
    ShowMenuItems();
    table_->Refresh();
    ShowMeter();
    // If this changes the page, the currentChanged handler runs and writes the same activePage
    // back, so the session stays as it was.
    pages_->setCurrentIndex(static_cast<int>(session_.activePage));
}

void MainWindow::ShowProgress() {
    const Progress shown{progress_->minimum(), progress_->maximum(), progress_->value()};
    const Progress& wanted = session_.progress;
    if (wanted.min == shown.min && wanted.max == shown.max && wanted.position == shown.position) return;
    // A progress bar repaints at once when its value changes; here it is painted with the rest instead.
    progress_->setUpdatesEnabled(false);
    // The range goes first, because QProgressBar ignores a value outside its range: with 0 to 100
    // still set, position 250 of a new range 0 to 400 would be lost.
    progress_->setRange(wanted.min, wanted.max);
    progress_->setValue(wanted.position);
    progress_->setUpdatesEnabled(true);
}

void MainWindow::ShowMeter() {
    // The meter is repainted only when its pixels differ from the copy last shown; the labels are
    // brought up to date either way.
    if (shownPixels_ != session_.meter.pixels) {
        shownPixels_ = session_.meter.pixels;
        meter_->update();
    }
    ShowMeterLabels();
}

void MainWindow::ShowLog() {
    const Log& log = session_.log;
    // With nothing new the text box is left alone, which also keeps the user's scroll position and
    // selection.
    if (log.Revision() == shownRevision_) return;
    const auto& lines = log.Lines();
    if (shownLines_ == 0 || log.RewriteRevision() != shownRewrite_ || lines.size() < shownLines_) {
        QStringList text;
        text.reserve(static_cast<qsizetype>(lines.size()));
        for (const std::string& line : lines) text.append(ToQString(line));
        memo_->setPlainText(text.join(QLatin1Char('\n')));
    } else {
        for (std::size_t i = shownLines_; i < lines.size(); ++i) memo_->appendPlainText(ToQString(lines[i]));
    }
    // The caret goes to the end, so the newest line comes into view after every change, also when the user
    // had scrolled up; a hidden view scrolls to the caret when it is shown.
    memo_->moveCursor(QTextCursor::End);
    // Recorded only now that the text box holds these lines: the next call compares against all
    // three.
    shownLines_ = lines.size();
    shownRevision_ = log.Revision();
    shownRewrite_ = log.RewriteRevision();
}

void MainWindow::ShowMeterLabels() {
    meterLabels_->Show(session_.meter);
}

void MainWindow::ShowMenuItems() {
    const bool busy = commandRunning_ || !session_.menu.analyze;
    // The reason is chosen in order: a running command first, then an empty WorkDir, and only then
    // the missing free.ini.
    Gate(compress_, session_.menu.compress, busy ? kBusy : session_.WorkDir.empty() ? kNoWorkDir : kNoFreeIni);
    Gate(analyze_, session_.menu.analyze, kBusy);
    Gate(quit_, session_.menu.quit, kBusy);
    Gate(patch_, !commandRunning_, kBusy);
    for (QAction* item : patchItems_) Gate(item, !commandRunning_, kBusy);
    // Disabling the action also switches off its shortcut, which would otherwise work from
    // anywhere in the window.
    Gate(saveLog_, !commandRunning_, kBusy);
    ShowPopupItems();
}

void MainWindow::ShowPopupItems() {
    // A packing run leaves RingList describing the patch, not the current file.
    const QString whyNot = commandRunning_ ? kBusy : kPatchTable;
    const bool canExtract = !commandRunning_ && !session_.ringListFromPatch;
    Gate(saveThis_, canExtract, whyNot);
    Gate(saveAll_, canExtract, whyNot);
    // There is no player until the first sound is played.
    const bool playing = player_ && player_->Playing();
    // The text after the tab stands in the menu's shortcut column without defining a key; Space
    // itself is handled in eventFilter.
    play_->setText(playing ? QStringLiteral("&stop\tSpace") : QStringLiteral("&play\tSpace"));
    const QString whyNotSound = WhyNotSound();
    // While a sound plays the item means stop, so it stays enabled whatever row is current, and
    // also during a command.
    Gate(play_, playing || whyNotSound.isEmpty(), whyNotSound);
    Gate(replace_, whyNotSound.isEmpty(), whyNotSound);
}

// Finds the ring of the table's current row by its entry offset, not by its row number. Gives null
// for the header (row 0), a row out of range, a row whose first or offset cell is not hexadecimal,
// or an offset no ring has. The pointer leads into RingList and holds only until that list
// changes.
const ring* MainWindow::CurrentRing() const {
    const Grid& table = session_.table;
    if (table.currentRow < 1 || table.currentRow >= table.RowCount()) return nullptr;
    // The cell is text in hexadecimal: "1F0" matches the ring whose entry is 496.
    const auto entry = TryHexToInt(table.Cell(kRitColumn, table.currentRow));
    if (!entry || !TryHexToInt(table.Cell(0, table.currentRow))) return nullptr;
    for (const ring& r : session_.RingList)
        if (r.entry == *entry) return &r;
    return nullptr;
}

// An empty answer means that the current row's ring can be played and replaced. Callers rely on it
// before they dereference CurrentRing(), the image or SoundKindOf(), so these tests must go on
// covering all three.
QString MainWindow::WhyNotSound() const {
    // Asked first, because a running command may be changing the table and the ring list that the
    // later tests read.
    if (commandRunning_) return kBusy;
    if (session_.ringListFromPatch) return kPatchSounds;
    const ring* r = CurrentRing();
    if (r == nullptr || !session_.image) return kNoRingRow;
    // A ring of size 0 or less is explained as empty, whatever its type says.
    if (!SoundKindOf(r->type) || r->size <= 0)
        return ToQString(NotPlayableReason(r->size <= 0 ? RingType::Empty : r->type));
    return {};
}

void MainWindow::PlayOrStop() {
    // Stopping comes before WhyNotSound, so a sound can be stopped even when the current row could
    // not be played.
    if (player_ && player_->Playing()) {
        player_->Stop();
        ShowPopupItems();
        return;
    }
    if (const QString why = WhyNotSound(); !why.isEmpty()) {
        CommandUi().ShowError(ToUtf8(why));
        return;
    }
    const ring& r = *CurrentRing();
    // Made on first use and kept for later sounds.
    if (!player_) player_ = MakeSystemPlayer();
    const std::string name = "ring " + Hex2(r.num);
    std::optional<std::string> failure;
    try {
        // Problems arrive in two ways: one that prevents the start is returned or thrown and shown
        // below, while one during playing comes through the callback. An empty reason there means
        // that the sound simply ended, and only the item changes back to play.
        failure = player_->Play(session_.image->Slice(r.offset, r.size), *SoundKindOf(r.type), name,
                                [this](const std::string& why) {
                                    if (!why.empty()) CommandUi().ShowError(why);
                                    ShowPopupItems();
                                });
    } catch (...) {
        failure = FailureMessage(std::current_exception());
    }
    if (failure) CommandUi().ShowError(*failure);
    ShowPopupItems();
}

void MainWindow::ReplaceWithSound() {
    if (!WhyNotSound().isEmpty()) return;
    // A copy, so that nothing points into RingList while the dialogs are open.
    const ring r = *CurrentRing();
    RunStep(CommandUi(), [this, &r] {
        const auto input = CommandUi().ChooseFile("Select a sound for ring " + Hex2(r.num), 3);
        // Cancelling either dialog ends the step before anything is replaced.
        if (!input) return;
        const auto folder = CommandUi().ChooseFolder("Select the ring folder to put it in");
        if (!folder) return;
        const ReplacedRing replaced = ReplaceRing(session_, r, *input, *folder);
        auto* done = new QMessageBox(QMessageBox::Information, windowTitle(), ToQString(replaced.summary),
                                     QMessageBox::Ok, this);
        done->setObjectName(QStringLiteral("ReplaceDone"));
        done->setAttribute(Qt::WA_DeleteOnClose);
        // Returns without waiting for the answer, so the box is made on the heap and deletes
        // itself when closed.
        done->open();
    });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // False hands other keys, and Space with a modifier, on to the table; plain Space is used
        // up here.
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier) return false;
        PlayOrStop();
        return true;
    }
    if (watched != menuBar() || event->type() != QEvent::ToolTip) return QMainWindow::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QAction* action = menuBar()->actionAt(help->pos());
    // The enabled test is needed besides the text: QAction gives its caption as the tooltip when
    // none is set, so an enabled item would show its own name.
    if (action != nullptr && !action->toolTip().isEmpty() && !action->isEnabled())
        QToolTip::showText(help->globalPos(), action->toolTip(), menuBar());
    else
        QToolTip::hideText();
    // Handled in both cases, so the menu bar does not process the tooltip event itself.
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closed_) return;
    // Set before saving, so that a further close event, even one arriving while an error is shown,
    // neither saves nor ends the program a second time.
    closed_ = true;
    if (!settingsKept_) RunStep(CommandUi(), [this] { SaveSettings(session_); });
    prompt_->hide();
    // Closed while a command pumps: the settings are saved now, the program ends when the command returns.
    if (commandRunning_)
        endAfterCommand_ = true;
    else
        emit programEnded();
}

}  // namespace tonvale
