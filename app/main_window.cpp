/*
 * Turns the user's actions into commands on a shared Session and copies the Session's state back
 * into the widgets. Menu and popup commands pass through Run, which admits one at a time and ends
 * with ShowSession; the log and the meter picture are compared with what was last shown, so
 * unchanged parts are not redrawn. Start-up, saving the log and closing use RunStep instead and do
 * not count as a running command. Closing saves the settings once, and programEnded waits until no
 * command is running.
 */
#include "app/main_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTextCursor>

#include "analysis/analyze.h"
#include "app/application.h"
#include "app/exit_prompt.h"
#include "app/frame_place.h"
#include "app/meter_labels.h"
#include "app/options_page.h"
#include "app/qt_ui.h"
#include "core/errors.h"
#include "core/paths.h"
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

// A fixed-size tool window with a close box only.
constexpr Qt::WindowFlags kWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
// Where the window's frame stands on the screen.
constexpr QPoint kFramePlace(233, 176);

// The owner is both container and parent: the action appears in that menu or bar and is deleted
// with it.
QAction* AddAction(QWidget* owner, const char* name, const char* caption) {
    auto* action = new QAction(QString::fromLatin1(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    owner->addAction(action);
    return action;
}

}  // namespace

// The build order matters. BuildPopup hands the menu to the table, so the table must exist by
// then, and InitMainWindow comes last because ShowSession uses the actions, pages, table, meter
// and progress bar without checking for null.
MainWindow::MainWindow(Session& session, QWidget* parent)
    : QMainWindow(parent, kWindowFlags), session_(session), qtUi_(std::make_unique<QtUi>(*this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tonvale v0.2 by Orm."));
    setFont(PixelFont(QStringLiteral("Tahoma"), 11));
    BuildMenu();

    auto* client = new QWidget(this);
    client->setFixedSize(497, 389);
    setCentralWidget(client);
    // Ties the window to its layout's size hint, so the fixed client size and the menu bar
    // together decide how large it is and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    pages_ = new QTabWidget(client);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->setGeometry(0, 0, 496, 381);
    pages_->setUsesScrollButtons(false);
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
    // The tab index is cast to Page here and back in ShowSession, so the tabs must be added in the
    // order of Page's values. Connected only after the tabs are added, because adding the first
    // one already changes the current index and would overwrite the session's page.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        session_.activePage = static_cast<Page>(index);
        if (session_.activePage == Page::Rit) table_->setFocus();
    });

    progress_ = new QProgressBar(client);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setGeometry(0, 380, 496, 21);
    progress_->setTextVisible(false);

    BuildPopup();
    prompt_ = new ExitPrompt(*this);
    PlaceByFrame(*this, kFramePlace);
    InitMainWindow();
}

// Defined here, where QtUi and MeterLabels are complete types; the header only declares them, and
// unique_ptr needs the full type to delete its object.
MainWindow::~MainWindow() = default;

// Looked up anew at each use, so an injected Ui serves from the next step or command on. The
// start-up steps run in the constructor, before one can be injected, and get the window's own.
Ui& MainWindow::CommandUi() {
    return injectedUi_ ? *injectedUi_ : *qtUi_;
}

void MainWindow::BuildMenu() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(bar);
    compress_ = AddAction(bar, "compress1", "compress");
    analyze_ = AddAction(bar, "extract1", "analize");
    quit_ = AddAction(bar, "quit1", "quit");
    connect(compress_, &QAction::triggered, this, [this] { Run(Compress); });
    connect(analyze_, &QAction::triggered, this, [this] { Run(Analyze); });
    // Quitting goes through close(), so it saves the settings in closeEvent just as the close box
    // does.
    connect(quit_, &QAction::triggered, this, &QWidget::close);
}

QWidget* MainWindow::BuildLogPage() {
    auto* page = new QWidget(pages_);
    page->setObjectName(QStringLiteral("TabSheet1"));

    memo_ = new QPlainTextEdit(page);
    memo_->setObjectName(QStringLiteral("memo"));
    memo_->setGeometry(0, 0, 416, 351);
    memo_->setReadOnly(true);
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
    // The labels get the columns left free between log and meter, so both must be placed first.
    // The log covers columns 0 to 415 and the meter begins at 465, which leaves 416 to 464, 49
    // columns.
    meterLabels_ = std::make_unique<MeterLabels>(page, memo_->geometry().right() + 1, meter_->x() - 1);
    connect(meter_, &MeterWidget::readOutChanged, this, &MainWindow::ShowMeterLabels);
    // The table is made after this page; the handler reads table_ only when the signal fires. It
    // sets the focus itself because currentChanged, which also does so, stays silent when the RIT
    // page is already in front.
    connect(meter_, &MeterWidget::rowSelected, this, [this] {
        ShowSession();
        table_->setFocus();
    });
    return page;
}

void MainWindow::BuildPopup() {
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* copy = AddAction(popup_, "celltoclipboard1", "cell to clipboard");
    popup_->addSeparator();
    saveThis_ = AddAction(popup_, "savethis1", "save this");
    saveAll_ = AddAction(popup_, "saveall1", "save all");
    // Copying bypasses Run, so it also works while a command is running.
    connect(copy, &QAction::triggered, this, [this] {
        QGuiApplication::clipboard()->setText(ToQString(CellToClipboardText(session_.table, session_.PopupCol)));
    });
    connect(saveThis_, &QAction::triggered, this, [this] { Run(SaveThis); });
    connect(saveAll_, &QAction::triggered, this, [this] { Run(SaveAll); });
    connect(popup_, &QMenu::aboutToShow, this, &MainWindow::ShowPopupItems);
    table_->SetPopupMenu(popup_);
}

void MainWindow::OpenLogMenu(QPoint at) {
    delete logMenu_;  // the text box's own items are made for the selection of the moment
    logMenu_ = memo_->createStandardContextMenu(at);
    // The menu comes without an owner that would delete it in time, so the text box takes it over.
    // Passing the window flags along keeps it a popup; setParent without them would turn it into
    // an ordinary child widget.
    logMenu_->setParent(memo_, logMenu_->windowFlags());
    logMenu_->setObjectName(QStringLiteral("LogMenu"));
    logMenu_->addSeparator();
    QAction* save = AddAction(logMenu_, "saveasfreeini1", "Save as free.ini...");
    save->setEnabled(!commandRunning_);
    connect(save, &QAction::triggered, this, &MainWindow::SaveLogAsFreeIni);
    // A scroll area reports the menu position in its viewport's coordinates, hence the mapping
    // from there. popup() returns at once, which is why the menu is kept in logMenu_ and deleted
    // at the next opening.
    logMenu_->popup(memo_->viewport()->mapToGlobal(at));
}

void MainWindow::SaveLogAsFreeIni() {
    RunStep(CommandUi(), [this] {
        const std::string folder = session_.WorkDir.empty() ? CurrentDirText() : session_.WorkDir;
        // No path comes back when the user chooses none, and then nothing is written.
        const auto path = CommandUi().ChooseSaveFile("Save as free.ini", JoinPath(folder, "free.ini"));
        if (path) WriteTextFile(ToPath(*path), session_.log.Lines());
    });
}

void MainWindow::InitMainWindow() {
    // The first step that fails ends the steps that can fail; the table header is written all the same.
    const bool settingsLoaded = RunStep(CommandUi(), [this] { LoadSettings(session_); });
    WriteTableHeader(session_);
    if (settingsLoaded) RunStep(CommandUi(), [this] { StartUpBlocks(session_); });
    // The options page was built before the settings were loaded, so it has to show the options
    // again.
    options_->ShowOptions();
    ShowSession();
}

void MainWindow::Run(const std::function<Outcome(Session&, Ui&)>& command) {
    if (commandRunning_) return;  // one command at a time, also from the popup while another one pumps
    // Set before ShowPopupItems so that the save items go grey for the whole run, and cleared
    // before ShowSession so that the same check can enable them again.
    commandRunning_ = true;
    ShowPopupItems();
    qtUi_->CommandStarting();
    RunCommand(session_, CommandUi(), command);
    commandRunning_ = false;
    ShowSession();
    // closeEvent sets this flag when the window is closed during the command. Emitting only now
    // keeps the session and window alive until the command has returned.
    if (endAfterCommand_) emit programEnded();
}

void MainWindow::ShowSession() {
    ShowLog();
    ShowProgress();
    compress_->setEnabled(session_.menu.compress);
    analyze_->setEnabled(session_.menu.analyze);
    quit_->setEnabled(session_.menu.quit);
    ShowPopupItems();
    table_->Refresh();
    ShowMeter();
    // When this changes the tab, currentChanged writes the same page back into the session and,
    // for the RIT page, moves the focus to the table.
    pages_->setCurrentIndex(static_cast<int>(session_.activePage));
}

void MainWindow::ShowProgress() {
    const Progress shown{progress_->minimum(), progress_->maximum(), progress_->value()};
    const Progress& wanted = session_.progress;
    if (wanted.min == shown.min && wanted.max == shown.max && wanted.position == shown.position) return;
    // A progress bar repaints at once when its value changes; here it is painted with the rest instead.
    progress_->setUpdatesEnabled(false);
    // The range goes first, because a progress bar ignores a value outside its current range:
    // going from 0..100 to 0..500, a position of 300 set beforehand would be lost.
    progress_->setRange(wanted.min, wanted.max);
    progress_->setValue(wanted.position);
    progress_->setUpdatesEnabled(true);
}

// The picture is repainted only when its pixels differ from the copy kept here; the labels are
// refreshed regardless, since their texts can change while the picture stays the same.
void MainWindow::ShowMeter() {
    if (shownPixels_ != session_.meter.pixels) {
        shownPixels_ = session_.meter.pixels;
        meter_->update();
    }
    ShowMeterLabels();
}

void MainWindow::ShowLog() {
    const Log& log = session_.log;
    if (log.Revision() == shownRevision_) return;
    const auto& lines = log.Lines();
    // Appending is enough only if the lines already shown still stand. A first fill, a new rewrite
    // revision or a log that has become shorter replaces the whole text; otherwise, with 3 lines
    // shown and 5 in the log, just those at indexes 3 and 4 are appended.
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
    // These three belong together: a stale line count would make the next call append lines that
    // are already in view.
    shownLines_ = lines.size();
    shownRevision_ = log.Revision();
    shownRewrite_ = log.RewriteRevision();
}

void MainWindow::ShowMeterLabels() {
    meterLabels_->Show(session_.meter);
}

void MainWindow::ShowPopupItems() {
    // A packing run leaves RingList describing the patch, not the current file.
    const bool canExtract = !commandRunning_ && !session_.ringListFromPatch;
    saveThis_->setEnabled(canExtract);
    saveAll_->setEnabled(canExtract);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // A further close event must neither save again nor emit programEnded twice. The flag is set
    // before the save, so a close arriving during that step returns here too.
    if (closed_) return;
    closed_ = true;
    // The result is not looked at: a failed save does not keep the window open.
    RunStep(CommandUi(), [this] { SaveSettings(session_); });
    prompt_->hide();
    // Closed while a command pumps: the settings are saved now, the program ends when the command returns.
    if (commandRunning_)
        endAfterCommand_ = true;
    else
        emit programEnded();
}

}  // namespace tonvale
