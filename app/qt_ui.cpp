#include "app/qt_ui.h"

#include <algorithm>

#include <QApplication>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>

#include "app/exit_prompt.h"
#include "app/main_window.h"
#include "views/qt/text.h"

namespace tonvale {
namespace {

// The patterns stand inside the captions, which keep the program's spelling.
const QStringList kOpenFilters = {QStringLiteral("Rings (*.srt , *.mid , *.wav)"),
                                  QStringLiteral("FullFlashes (*.bin , *.fls)")};

const QString kAllFiles = QStringLiteral("All files (*)");
// The sounds a ring can be made of, asked for by filter index 3 alone.
constexpr int kSoundFilterIndex = 3;
const QStringList kSoundFilters = {
    QStringLiteral("Sounds (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.au *.mid *.midi)"), kAllFiles};
const QStringList kSaveFilters = {QStringLiteral("Ini files (*.ini)"), kAllFiles};
const QStringList kPatchFilters = {QStringLiteral("Patches (*.vkp)"), kAllFiles};

// The exit prompt's place relative to the main window's outer top-left corner.
constexpr QPoint kPromptOffset(170, 167);

// The longest run of pumps without a look at the clock.
constexpr int kMaxStride = 64;

std::optional<std::string> ChosenPath(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return ToUtf8(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

// Qt sizes the file list's columns for short sizes, types and dates, so that this system's texts show cut.
// Once a folder is listed, those columns take the width their texts need and the dialog widens as far as
// the list then needs. A dialog of the desktop's own has no such list and is left as it is.
void FitListColumns(QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (model == nullptr || list == nullptr) return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, list, [&dialog, list] {
        const QHeaderView* header = list->header();
        for (int column = 1; column < header->count(); ++column) list->resizeColumnToContents(column);
        const int missing = header->length() - list->viewport()->width();
        if (missing > 0) dialog.resize(dialog.width() + missing, dialog.height());
    });
}

std::unique_ptr<QFileDialog> MakeDialog(QWidget* parent, const QString& title) {
    auto dialog = std::make_unique<QFileDialog>(parent, title);
    dialog->setSizeGripEnabled(true);
    FitListColumns(*dialog);
    return dialog;
}

}  // namespace

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& title, int filterIndex,
                                            const QString& currentFile) {
    auto dialog = MakeDialog(parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (filterIndex == kSoundFilterIndex) {
        dialog->setNameFilters(kSoundFilters);
    } else {
        dialog->setNameFilters(kOpenFilters);
        if (filterIndex >= 1 && filterIndex <= kOpenFilters.size())
            dialog->selectNameFilter(kOpenFilters[filterIndex - 1]);
    }
    dialog->setFilter(dialog->filter() | QDir::Hidden);
    if (!currentFile.isEmpty()) dialog->selectFile(currentFile);
    return dialog;
}

std::unique_ptr<QFileDialog> MakePatchOpenDialog(QWidget* parent, const QString& title, const QString& currentFile) {
    auto dialog = MakeDialog(parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(kPatchFilters);
    dialog->setFilter(dialog->filter() | QDir::Hidden);
    if (!currentFile.isEmpty()) dialog->selectFile(currentFile);
    return dialog;
}

std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* parent, const QString& title) {
    auto dialog = MakeDialog(parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return dialog;
}

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& title, const QString& proposedPath,
                                            SaveKind kind) {
    auto dialog = MakeDialog(parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (kind == SaveKind::Ini) {
        dialog->setNameFilters(kSaveFilters);
        dialog->setDefaultSuffix(QStringLiteral("ini"));  // a name typed without one still makes a free-blocks file
    }
    dialog->selectFile(proposedPath);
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

std::optional<std::string> QtUi::ChooseSaveFile(const std::string& title, const std::string& proposedPath) {
    window_.ShowSession();
    const auto dialog = MakeSaveDialog(&window_, ToQString(title), ToQString(proposedPath));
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
