#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include "app/main_window.h"
#include "app/qt_ui.h"
#include "core/paths.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "views/qt/ring_table_view.h"

class QAction;
class QWidget;

namespace tonvale::testing {

// A ScriptedUi that can hand some of its duties to the window's own Qt Ui: the pump (the window then shows
// the Session and handles pending events), the error box and the exit prompt.
class WindowUi final : public ScriptedUi {
public:
    QtUi* real = nullptr;
    bool realPump = false;
    bool realErrors = false;
    bool realPrompt = false;

    void Pump() override {
        if (realPump) real->Pump();
        ScriptedUi::Pump();
    }
    void ShowError(const std::string& message) override {
        ScriptedUi::ShowError(message);
        if (realErrors) real->ShowError(message);
    }
    void OfferOpenPatch(const std::string& patchPath) override {
        ScriptedUi::OfferOpenPatch(patchPath);
        if (realPrompt) real->OfferOpenPatch(patchPath);
    }
};

// Receives the files the window asks the desktop to open.
class OpenedFiles final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// A main window started in a work folder of its own (its settings file and free.ini live there), the
// commands' dialogs answered by `ui`.
class WindowFixture {
public:
    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // Starts the window in the work folder, shown and active: what the folder holds by then is what the
    // start-up finds.
    MainWindow& Start();
    [[nodiscard]] MainWindow& Window() { return *window_; }

    template <class T>
    [[nodiscard]] T* Find(const char* name) const {
        return window_->findChild<T*>(QString::fromLatin1(name));
    }
    [[nodiscard]] QAction* Action(const char* name) const;
    // A click on an item of the menu bar.
    void ClickMenu(const char* name);
    [[nodiscard]] QString Memo() const;
    // Whether the meter on the screen shows the Session's picture, pixel for pixel.
    [[nodiscard]] bool MeterShowsPicture() const;

    TempDir work;
    Session session;
    WindowUi ui;

private:
    std::filesystem::path previousDir_;
    std::unique_ptr<MainWindow> window_;
};

// Starts the window and analyses an image with a RIT of `count` entries (WriteRitImage, as ff.bin).
void Analyse(WindowFixture& fixture, int count);
// Brings the "RIT" page to front by a click on its tab.
void ShowRitPage(WindowFixture& fixture);
// Opens the table's popup as a right-click at a point of the table's viewport does.
void RightClickAt(QWidget* target, QPoint at);
// The centre of a table cell, by the grid's row (from 1) and column.
[[nodiscard]] QPoint CellCentre(RingTableView* table, int gridRow, int column);

// The command line's program by its absolute path, taken when the tests start: a test moves the current folder
// to a temporary one, which is on another drive on Windows.
[[nodiscard]] const QString& TonvaleProgram();

// The lines joined by LF, as the log view holds them.
[[nodiscard]] QString Joined(const std::vector<std::string>& lines);
// What the screen shows of a widget: the window's pixels as last painted, not a fresh rendering.
[[nodiscard]] QImage OnScreen(QWidget* widget);
// A pixel of a picture as 0xBBGGRR, the program's colour values.
[[nodiscard]] std::uint32_t PixelBgr(const QImage& picture, int x, int y);

// An 8,000,000-byte image with a RIT of `count` entries at 0x10000 that cycle through srt, wav, mid, x01
// and empty slots, sizes growing with the entry. Found with a MinNumRing of 10.
std::filesystem::path WriteRitImage(const std::filesystem::path& path, int count);

}  // namespace tonvale::testing
