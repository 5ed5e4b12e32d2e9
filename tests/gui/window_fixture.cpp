/*
 * Runs a main window in a temporary work folder, drives it with synthetic mouse events and reads
 * back what it painted. The constructor remembers the current folder, Start moves to the work
 * folder and builds the window there, and the destructor undoes both. Answers for dialogs and
 * option values go into `ui` and `session` before the menu click that uses them. The free
 * functions write a test image and turn table cells, widgets and pixels into values a test can
 * compare.
 */
#include "tests/gui/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "tools/ffgen/image_builder.h"
#include "views/qt/text.h"

namespace tonvale::testing {
namespace {

const QString kTonvaleProgram = QFileInfo(QStringLiteral(TONVALE_BIN)).absoluteFilePath();

// The offscreen platform cannot raise windows or hand size hints on, and says so for every window; the
// notices are dropped, every other message goes to the handler Qt Test installed.
QtMessageHandler testHandler = nullptr;
void DropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    if (testHandler) testHandler(type, context, message);
}

void QuietPlatformNotices() {
    const QtMessageHandler previous = qInstallMessageHandler(DropPlatformNotices);
    // From the second fixture on, the installed handler can already be this filter; saving it as
    // testHandler would make it forward to itself without end.
    if (previous != DropPlatformNotices) testHandler = previous;
}

}  // namespace

WindowFixture::WindowFixture() : previousDir_(std::filesystem::current_path()) {
    QuietPlatformNotices();
}

WindowFixture::~WindowFixture() {
    // The window goes while its work folder is still current. The members, `work` among them, are
    // destroyed after this body, when the process has left that folder; Windows does not delete a
    // process's current folder.
    window_.reset();
    std::filesystem::current_path(previousDir_);
}

MainWindow& WindowFixture::Start() {
    std::filesystem::current_path(work.Path());
    window_ = std::make_unique<MainWindow>(session);
    // The window owns this Ui, so `real` is valid only as long as window_ is; it is set before
    // SetUi so that the forwarding flags have a target.
    ui.real = &window_->OwnUi();
    window_->SetUi(&ui);
    window_->show();
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get())) qWarning("the main window did not become active");
    return *window_;
}

const QString& TonvaleProgram() {
    return kTonvaleProgram;
}

QAction* WindowFixture::Action(const char* name) const {
    return Find<QAction>(name);
}

void WindowFixture::ClickMenu(const char* name) {
    QMenuBar* bar = window_->menuBar();
    // The click lands on the item's rectangle in the bar, so the name must be that of an action of
    // the bar itself.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Action(name)).center());
}

QString WindowFixture::Memo() const {
    return Find<QPlainTextEdit>("memo")->toPlainText();
}

bool WindowFixture::MeterShowsPicture() const {
    const auto& pixels = session.meter.pixels;
    const QImage shown = OnScreen(Find<QWidget>("Meter"));
    // The sizes are checked first because the loop indexes both pictures: pixel (3, 2) is entry 2
    // * 20 + 3 = 43. A screen grab scaled to another size counts as a mismatch.
    if (pixels.size() != std::size_t{20 * 352} || shown.size() != QSize(20, 352)) return false;
    for (int y = 0; y < 352; ++y)
        for (int x = 0; x < 20; ++x)
            if (PixelBgr(shown, x, y) != pixels[static_cast<std::size_t>(y) * 20 + x]) return false;
    return true;
}

void Analyse(WindowFixture& fixture, int count) {
    fixture.session.options.MinNumRing = "10";
    fixture.ui.files.push_back(ToText(WriteRitImage(fixture.work / "ff.bin", count)));
    fixture.Start();
    fixture.ClickMenu("extract1");
}

void ShowRitPage(WindowFixture& fixture) {
    QTabBar* tabs = fixture.Find<QTabWidget>("PageControl1")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
}

void RightClickAt(QWidget* target, QPoint at) {
    QTest::mousePress(target, Qt::RightButton, {}, at);
    // Qt Test's mouse press does not bring a context menu event with it, so one is sent by hand
    // between press and release.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    QTest::mouseRelease(target, Qt::RightButton, {}, at);
}

QPoint CellCentre(RingTableView* table, int gridRow, int column) {
    // Grid row 0 is the header, which the model does not count: grid row 1 is model row 0. The
    // point is in viewport coordinates.
    return table->visualRect(table->model()->index(gridRow - 1, column)).center();
}

QString Joined(const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines) texts.append(ToQString(line));
    return texts.join(QLatin1Char('\n'));
}

QImage OnScreen(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::qWait(0);  // pending repaints reach the screen
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    return window->screen()->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height()).toImage();
}

std::uint32_t PixelBgr(const QImage& picture, int x, int y) {
    const QRgb rgb = picture.pixel(x, y);
    // QRgb keeps red above green above blue, so the bytes change places: red 0x12, green 0x34 and
    // blue 0x56 give 0x563412. Alpha is dropped.
    return static_cast<std::uint32_t>(qRed(rgb)) | static_cast<std::uint32_t>(qGreen(rgb)) << 8 |
           static_cast<std::uint32_t>(qBlue(rgb)) << 16;
}

std::filesystem::path WriteRitImage(const std::filesystem::path& path, int count) {
    std::vector<ffgen::Ring> rings;
    for (int i = 0; i < count; ++i) {
        // Ids run from 1 to 0x80 and then repeat: entry 128 has id 1 again.
        const auto id = static_cast<std::uint8_t>(i % 0x80 + 1);
        switch (i % 5) {
            case 0:
                rings.push_back(ffgen::Srt(id, 4 + i));
                break;
            case 1:
                rings.push_back(ffgen::Wav(id, 100 + 10 * i));
                break;
            case 2:
                rings.push_back(ffgen::Mid(id, 60 + 7 * i));
                break;
            case 3:
                rings.push_back(ffgen::X01(id, 16 + 2 * i));
                break;
            default:
                rings.push_back(ffgen::EmptySlot(id));
                break;
        }
    }
    ffgen::ImageBuilder image;
    image.Signature();
    (void)image.Rit(0x10000, 0x20000, rings);
    image.WriteTo(path);
    return path;
}

}  // namespace tonvale::testing
