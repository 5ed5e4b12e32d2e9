#include "app/patch_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "app/qt_ui.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "views/qt/text.h"

namespace tonvale {
namespace {

constexpr int kImages = 2;  // the open dialog's entry for firmware images

QString Title(PatchTask task) {
    switch (task) {
        case PatchTask::Check:
            return QStringLiteral("check a patch");
        case PatchTask::AddOldBytes:
            return QStringLiteral("add the image's bytes to a patch as old bytes");
        case PatchTask::Apply:
            return QStringLiteral("apply a patch to a copy of the image");
        case PatchTask::Undo:
            return QStringLiteral("undo a patch from a patched copy");
    }
    return {};
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString RefusedText(const QString& output) {
    return Native(output) + QStringLiteral(" is the image itself, which is never changed; name another output file");
}

}  // namespace

PatchFilesDialog::PatchFilesDialog(PatchTask task, const PatchFiles& proposed, const QString& freeIniPath,
                                   QWidget* parent)
    : QDialog(parent), task_(task) {
    setObjectName(QStringLiteral("PatchFilesDialog"));
    setWindowTitle(Title(task));
    setSizeGripEnabled(true);
    auto* form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    image_ = AddFileRow("image", task == PatchTask::Undo ? QStringLiteral("patched &copy:") : QStringLiteral("&image:"),
                        proposed.image);
    patch_ = AddFileRow("patch", QStringLiteral("&patch:"), proposed.patch);
    if (task == PatchTask::Check) {
        auto* freeIni = new QLabel(freeIniPath, this);
        freeIni->setObjectName(QStringLiteral("freeIni"));
        freeIni->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QStringLiteral("free.ini:"), freeIni);
        rings_ = AddFileRow("rings", QStringLiteral("&ring folder:"), proposed.rings);
        rings_->setPlaceholderText(QStringLiteral("none: the ring files are not read back"));
        AddOthersRow(proposed.others);
    } else {
        output_ = AddFileRow("output", QStringLiteral("&write to:"), proposed.output);
    }

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons_);
    for (QLineEdit* field : findChildren<QLineEdit*>())
        connect(field, &QLineEdit::textChanged, this, &PatchFilesDialog::ShowReady);
    ShowReady();
    resize(520, sizeHint().height());
}

QLineEdit* PatchFilesDialog::AddFileRow(const char* name, const QString& label, const std::string& text) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(ToQString(text), row);
    field->setObjectName(QString::fromLatin1(name));
    // A push button, so that Enter presses it while it has the focus.
    auto* browse = new QPushButton(QStringLiteral("..."), row);
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 3);
    browse->setObjectName(QString::fromLatin1(name) + QStringLiteral("Browse"));
    layout->addWidget(field);
    layout->addWidget(browse);
    static_cast<QFormLayout*>(this->layout())->addRow(label, row);

    const QString fieldName = field->objectName();
    connect(browse, &QPushButton::clicked, this, [this, field, fieldName] {
        if (fieldName == QStringLiteral("patch"))
            BrowseOpen(field, MakePatchOpenDialog(this, QStringLiteral("Select a patch"), field->text()));
        else if (fieldName == QStringLiteral("image"))
            BrowseOpen(field, MakeOpenDialog(this, QStringLiteral("Select FF"), kImages, field->text()));
        else if (fieldName == QStringLiteral("rings"))
            BrowseFolder(field);
        else
            BrowseOutput(field);
    });
    return field;
}

void PatchFilesDialog::AddOthersRow(const std::vector<std::string>& others) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    others_ = new QListWidget(row);
    others_->setObjectName(QStringLiteral("others"));
    others_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    others_->setFixedHeight(others_->fontMetrics().height() * 4);
    for (const std::string& other : others) others_->addItem(ToQString(other));
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("a&dd..."), row);
    auto* remove = new QPushButton(QStringLiteral("r&emove"), row);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addWidget(others_);
    layout->addLayout(buttons);
    static_cast<QFormLayout*>(this->layout())->addRow(QStringLiteral("&other patches:"), row);

    connect(add, &QPushButton::clicked, this, [this] {
        const auto dialog = MakePatchOpenDialog(this, QStringLiteral("Select other patches for the image"), {});
        dialog->setFileMode(QFileDialog::ExistingFiles);
        if (dialog->exec() != QDialog::Accepted) return;
        for (const QString& file : dialog->selectedFiles()) others_->addItem(Native(file));
    });
    connect(remove, &QPushButton::clicked, this, [this] { qDeleteAll(others_->selectedItems()); });
}

QLineEdit* PatchFilesDialog::Field(const char* name) const {
    return findChild<QLineEdit*>(QString::fromLatin1(name));
}

void PatchFilesDialog::BrowseOpen(QLineEdit* field, const std::unique_ptr<QFileDialog>& dialog) {
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        field->setText(Native(dialog->selectedFiles().constFirst()));
}

void PatchFilesDialog::BrowseFolder(QLineEdit* field) {
    const auto dialog = MakeFolderDialog(this, QStringLiteral("Choose the folder of the packed ring set"));
    if (!field->text().isEmpty()) dialog->setDirectory(field->text());
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        field->setText(Native(dialog->selectedFiles().constFirst()));
}

void PatchFilesDialog::BrowseOutput(QLineEdit* field) {
    const auto dialog = MakeSaveDialog(this, QStringLiteral("Write to"), field->text(), SaveKind::AnyFile);
    // The dialog is shown again for as long as it names the image.
    while (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        const QString chosen = dialog->selectedFiles().constFirst();
        if (!NamesImage(chosen)) {
            field->setText(Native(chosen));
            return;
        }
        QMessageBox::warning(this, windowTitle(), RefusedText(chosen));
    }
}

bool PatchFilesDialog::NamesImage(const QString& output) const {
    const QFileInfo out(output);
    const QFileInfo image(image_->text());
    if (out.absoluteFilePath() == image.absoluteFilePath()) return true;
    return out.exists() && image.exists() && SameFile(ToPath(ToUtf8(output)), ToPath(ToUtf8(image_->text())));
}

void PatchFilesDialog::ShowReady() {
    bool ready = !image_->text().isEmpty() && !patch_->text().isEmpty();
    if (output_) ready = ready && !output_->text().isEmpty();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(ready);
}

PatchFiles PatchFilesDialog::Files() const {
    PatchFiles files;
    files.image = ToUtf8(image_->text());
    files.patch = ToUtf8(patch_->text());
    if (rings_) files.rings = ToUtf8(rings_->text());
    if (others_)
        for (int i = 0; i < others_->count(); ++i) files.others.push_back(ToUtf8(others_->item(i)->text()));
    if (output_) files.output = ToUtf8(output_->text());
    return files;
}

void PatchFilesDialog::accept() {
    if (output_ && NamesImage(output_->text())) {
        QMessageBox::warning(this, windowTitle(), RefusedText(output_->text()));
        return;
    }
    QDialog::accept();
}

std::optional<PatchFiles> QtPatchDialogs::ChooseFiles(PatchTask task, const PatchFiles& proposed) {
    const QString freeIni = ToQString(JoinPath(workDir_, "free.ini"));
    PatchFilesDialog dialog(task, proposed, freeIni, &window_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Files();
}

void QtPatchDialogs::ShowVerdict(const std::string& verdict, bool safe) {
    window_.ShowSession();
    QMessageBox box(safe ? QMessageBox::Information : QMessageBox::Warning, QStringLiteral("check a patch"),
                    ToQString(verdict), QMessageBox::Ok, &window_);
    box.exec();
}

}  // namespace tonvale
