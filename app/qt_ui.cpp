#include "app/qt_ui.h"

#include <algorithm>

#include <QApplication>
#include <QMessageBox>

#include "app/exit_prompt.h"
#include "app/main_window.h"
#include "views/qt/text.h"

namespace tonvale {
namespace {

// The patterns stand inside the captions, which keep the program's spelling.
const QStringList kOpenFilters = {QStringLiteral("Rings (*.srt , *.mid , *.wav)"),
                                  QStringLiteral("FullFlashes (*.bin , *.fls)")};

// The exit prompt's place relative to the main window's outer top-left corner.
constexpr QPoint kPromptOffset(170, 167);

// The longest run of pumps without a look at the clock.
constexpr int kMaxStride = 64;

std::optional<std::string> ChosenPath(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return ToUtf8(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

}  // namespace

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& title, int filterIndex,
                                            const QString& currentFile) {
    auto dialog = std::make_unique<QFileDialog>(parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(kOpenFilters);
    if (filterIndex >= 1 && filterIndex <= kOpenFilters.size()) dialog->selectNameFilter(kOpenFilters[filterIndex - 1]);
    dialog->setFilter(dialog->filter() | QDir::Hidden);
    dialog->setSizeGripEnabled(true);
    if (!currentFile.isEmpty()) dialog->selectFile(currentFile);
    return dialog;
}

std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* parent, const QString& title) {
    auto dialog = std::make_unique<QFileDialog>(parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setSizeGripEnabled(true);
    return dialog;
}

QtUi::QtUi(MainWindow& window) : window_(window) {
    clock_.start();
}

std::optional<std::string> QtUi::ChooseFile(const std::string& title, int filterIndex) {
    window_.ShowSession();  // a command that is busy already shows it behind the dialog
    const auto dialog =
        MakeOpenDialog(&window_, ToQString(title), filterIndex, ToQString(window_.session().openDialogFileName));
    return ChosenPath(*dialog);
}

std::optional<std::string> QtUi::ChooseFolder(const std::string& title) {
    window_.ShowSession();
    const auto dialog = MakeFolderDialog(&window_, ToQString(title));
    return ChosenPath(*dialog);
}

void QtUi::Pump() {
    // Loops call this up to a million times a second, where even a clock read would cost more than the
    // loop itself: the clock is read about once a millisecond, however fast or slow the calls come.
    if (--untilClockRead_ > 0) return;
    const qint64 now = clock_.elapsed();
    stride_ = now == lastClockRead_ ? std::min(stride_ * 2, kMaxStride) : std::max(stride_ / 2, 1);
    lastClockRead_ = now;
    untilClockRead_ = stride_;
    if (now - lastPump_ < kPumpIntervalMs) return;
    window_.ShowSession();
    QCoreApplication::processEvents();
    lastPump_ = clock_.elapsed();
}

void QtUi::ShowError(const std::string& message) {
    window_.ShowSession();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), ToQString(message), QMessageBox::Ok,
                    &window_);
    box.exec();
}

void QtUi::OfferOpenPatch(const std::string& patchPath) {
    if (window_.Closed()) return;  // closed while the command ran: the program ends without asking
    window_.Prompt().Offer(ToQString(patchPath), window_.frameGeometry().topLeft() + kPromptOffset);
}

}  // namespace tonvale
