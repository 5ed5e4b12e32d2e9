#include "app/options_page.h"

#include <algorithm>

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "app/application.h"
#include "app/art.h"
#include "core/maker.h"
#include "views/qt/text.h"

namespace tonvale {
namespace {

constexpr int kTypedLength = 6;

// Typing stops at six characters, while a longer text from the settings file is kept whole: the box takes
// no more characters than it holds now or six, whichever is more.
void LimitTyping(QLineEdit* edit) {
    // The limit shrinks with the text but not below six: a nine-character text cut to eight can't
    // grow back to nine, and from six down the limit stays six.
    edit->setMaxLength(std::max<int>(kTypedLength, edit->text().size()));
}

void ShowText(QLineEdit* edit, const std::string& text) {
    const QString shown = ToQString(text);
    // The limit must be raised before the text is set, because QLineEdit cuts a text to its
    // current limit: with six in force, a nine-character value would lose its last three
    // characters.
    edit->setMaxLength(std::max<int>(kTypedLength, shown.size()));
    edit->setText(shown);
}

// One check box as data. The place is relative to the group box that holds it, not to the page.
struct CheckItem {
    const char* name;
    const char* caption;
    const char* hint;  // empty: none
    // A pointer to member names the field without an Options object, so one loop can bind a box to
    // whichever flag its row gives.
    bool Options::*option;
    QRect place;
};

const CheckItem kAnalysisChecks[] = {
    {"CheckZeros",
     "Check GAPs for free space",
     "Data between rings will be searched to 0xFF",
     &Options::CheckZeros,
     {8, 58, 169, 20}},
    {"SearchFree", "Search FF for free blocks", "", &Options::SearchFree, {8, 75, 169, 17}},
    {"LogGAPS", "Log GAPs", "Logs data blocks between rings", &Options::LogGAPS, {8, 111, 169, 17}},
    {"CheckFistRIT", "Log only first RIT", "Logs only first founded RIT", &Options::CheckFistRIT, {8, 128, 169, 17}},
    {"FilterTab",
     "Filter table",
     "Only usefull info in table (like a smelter)",
     &Options::FilterTab,
     {8, 145, 153, 17}},
    {"AddMask",
     "Add FF name as mask",
     "Extracted files will be named as FF name",
     &Options::AddMask,
     {8, 162, 169, 17}},
};

const CheckItem kPackerChecks[] = {
    {"LogDup", "Log duplicates", "Displays allrings and their duplicates", &Options::LogDup, {8, 16, 169, 17}},
    {"AskExit",
     "Ask to execute and exit",
     "Displays question when patch is generated",
     &Options::AskExit,
     {8, 33, 169, 17}},
    {"FillFree",
     "Fill free space by 0xFF",
     "Space left in blocks after packing will be filled by 0xFF",
     &Options::FillFree,
     {8, 50, 169, 17}},
};

QString Latin1(const char* text) {
    return QString::fromLatin1(text);
}

// No layout manages these labels, so each must take the size of its own text here.
void AddLabel(QWidget* parent, const char* text, QPoint at) {
    auto* label = new QLabel(Latin1(text), parent);
    label->move(at);
    label->adjustSize();
}

// A group box drawn flat, its caption standing on the frame's top line, so that the controls placed right
// under the caption stay clear of the frame.
class FlatGroupBox final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // The frame's top line runs through the middle of the caption's height. With a font 14
        // pixels high it lies at 7, and the rectangle's height is reduced by the same 7 so that
        // its bottom edge still falls on the widget's last row.
        const int line = metrics.height() / 2;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(QRect(0, line, width() - 1, height() - 1 - line));
        const QRect caption(7, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        // Erases the piece of frame behind the caption, so it has to come after the rectangle and
        // before the text. The 4 extra pixels of width leave 2 on either side of the centred
        // title.
        painter.fillRect(caption, palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(caption, Qt::AlignCenter, title());
    }
};

QGroupBox* AddGroup(QWidget* parent, const char* name, const char* caption, QRect place) {
    auto* group = new FlatGroupBox(Latin1(caption), parent);
    group->setObjectName(Latin1(name));
    group->setGeometry(place);
    return group;
}

QLineEdit* AddNumberBox(QWidget* parent, const char* name, QRect place) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(Latin1(name));
    edit->setGeometry(place);
    edit->setMaxLength(kTypedLength);
    // This runs on user edits only; ShowText sets the limit itself, since setText doesn't emit
    // textEdited.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { LimitTyping(edit); });
    return edit;
}

}  // namespace

OptionsPage::OptionsPage(Options& options, QWidget* parent) : QWidget(parent), options_(options) {
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setGeometry(10, 5, 64, 64);
    logo->setPixmap(Logo());

    auto* title = new QLabel(QStringLiteral("Tonvale"), this);
    title->setObjectName(QStringLiteral("Label5"));
    title->setGeometry(55, 2, 426, 48);
    title->setFont(PixelFont(QStringLiteral("Verdana"), 40, true));

    auto* address = new QLineEdit(ToQString(kMakerUrl), this);
    address->setObjectName(QStringLiteral("Edit1"));
    address->setGeometry(75, 55, 131, 19);
    address->setReadOnly(true);
    address->setFrame(false);
    address->setCursor(Qt::SplitHCursor);
    QPalette buttonFace = address->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    address->setPalette(buttonFace);

    QGroupBox* analysis = AddGroup(this, "GroupBox2", "analizator", {247, 100, 239, 251});
    AddLabel(analysis, "Search for RITs with more than", {8, 14});
    minNumRing_ = AddNumberBox(analysis, "MinNumRing", {10, 27, 41, 19});
    AddLabel(analysis, "rings", {56, 30});
    auto* rule = new QFrame(analysis);
    rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    rule->setGeometry(5, 53, 226, 2);
    AddLabel(analysis, "at least", {24, 93});
    freeLen_ = AddNumberBox(analysis, "FreeLen", {66, 90, 41, 19});
    AddLabel(analysis, "bytes", {112, 93});
    QGroupBox* packer = AddGroup(this, "GroupBox1", "compessor", {2, 100, 239, 251});

    const auto addChecks = [this](QGroupBox* group, const auto& items) {
        for (const CheckItem& item : items) {
            auto* box = new QCheckBox(Latin1(item.caption), group);
            box->setObjectName(Latin1(item.name));
            box->setGeometry(item.place);
            if (*item.hint != '\0') box->setToolTip(Latin1(item.hint));
            const auto option = item.option;
            connect(box, &QCheckBox::toggled, this, [this, option](bool checked) { options_.*option = checked; });
            checks_.emplace_back(box, option);
            if (option == &Options::SearchFree) searchFree_ = box;
        }
    };
    addChecks(analysis, kAnalysisChecks);
    addChecks(packer, kPackerChecks);

    // Tab goes through the page as it reads: the address, then the left group, then the right one top down.
    QWidget* previous = address;
    const auto next = [this, &previous](const char* name) {
        QWidget* control = findChild<QWidget*>(Latin1(name));
        setTabOrder(previous, control);
        previous = control;
    };
    for (const char* name : {"LogDup", "AskExit", "FillFree", "MinNumRing", "CheckZeros", "SearchFree", "FreeLen",
                             "LogGAPS", "CheckFistRIT", "FilterTab", "AddMask"})
        next(name);

    connect(searchFree_, &QCheckBox::toggled, freeLen_, &QWidget::setEnabled);
    connect(minNumRing_, &QLineEdit::textEdited, this,
            [this](const QString& text) { options_.MinNumRing = ToUtf8(text); });
    connect(freeLen_, &QLineEdit::textEdited, this, [this](const QString& text) { options_.FreeLen = ToUtf8(text); });
}

void OptionsPage::ShowOptions() {
    ShowText(minNumRing_, options_.MinNumRing);
    ShowText(freeLen_, options_.FreeLen);
    for (const auto& [box, option] : checks_) box->setChecked(options_.*option);
    // Needed besides the toggled connection, because setChecked emits nothing when the state stays
    // the same: on a new page with SearchFree off, the length box would otherwise remain enabled.
    freeLen_->setEnabled(searchFree_->isChecked());
}

}  // namespace tonvale
