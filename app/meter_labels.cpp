#include "app/meter_labels.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include "core/meter.h"
#include "views/qt/text.h"

namespace tonvale {
namespace {

// A label's design: its place (it keeps the edge its text is aligned to), and the texts it shows: prefix,
// `digits` characters, suffix.
struct LabelDesign {
    const char* name;
    QRect place;
    Qt::Alignment alignment;
    const char* prefix;
    int digits;
    const char* suffix;
    bool address;  // an address; otherwise a stripe's label
};

constexpr std::array<LabelDesign, 4> kDesigns = {{
    {"Lstart", {425, 0, 36, 13}, Qt::AlignRight, "", 6, "", true},
    {"Lend", {425, 340, 36, 13}, Qt::AlignRight, "", 6, "", true},
    {"Label6", {417, 150, 44, 13}, Qt::AlignLeft, "~", 6, "", true},
    {"Label7", {441, 165, 20, 13}, Qt::AlignRight, "[", 2, "]", false},
}};

// Below this size a read-out is no longer legible; a face still too wide there reaches past the strip.
constexpr int kSmallestPixels = 6;

// The width of the widest text of a label: prefix, `digits` times one hexadecimal digit, suffix. Measured on
// whole texts, as rounding and kerning make a text wider than its digit's width times the count.
int WidestTextWidth(const QFontMetrics& metrics, const LabelDesign& design, int digits) {
    int widest = 0;
    for (const QChar digit : QStringLiteral("0123456789ABCDEF")) {
        const QString text =
            ToQString(std::string(design.prefix)) + QString(digits, digit) + ToQString(std::string(design.suffix));
        widest = std::max({widest, metrics.horizontalAdvance(text), metrics.boundingRect(text).width()});
    }
    return widest;
}

}  // namespace

MeterLabels::MeterLabels(QWidget* page, int stripLeft, int stripRight)
    : stripLeft_(stripLeft), stripRight_(stripRight), face_(page->font()) {
    for (std::size_t i = 0; i < kDesigns.size(); ++i) {
        auto* label = new QLabel(page);
        label->setObjectName(QString::fromLatin1(kDesigns[i].name));
        label->setAlignment(kDesigns[i].alignment | Qt::AlignTop);
        labels_[i] = label;
    }
    Fit({6, 6, 6, 2});
}

void MeterLabels::Show(const Meter& meter) {
    const std::string* texts[] = {&meter.Lstart, &meter.Lend, &meter.Label6, &meter.Label7};
    Digits digits{};
    int addressDigits = 0;
    for (std::size_t i = 0; i < kDesigns.size(); ++i) {
        const LabelDesign& design = kDesigns[i];
        const std::string& text = *texts[i];
        labels_[i]->setText(ToQString(text));
        const std::size_t frame = std::min(std::strlen(design.prefix) + std::strlen(design.suffix), text.size());
        digits[i] = std::max(design.digits, static_cast<int>(text.size() - frame));
        if (design.address) addressDigits = std::max(addressDigits, digits[i]);
    }
    // The three addresses keep one size, so that the read-out lines up with the stretch's ends.
    for (std::size_t i = 0; i < kDesigns.size(); ++i)
        if (kDesigns[i].address) digits[i] = addressDigits;
    if (digits != fitted_) Fit(digits);
}

void MeterLabels::Fit(const Digits& digits) {
    const auto room = [this](const LabelDesign& design) {
        return design.alignment & Qt::AlignRight ? design.place.right() + 1 - stripLeft_
                                                 : stripRight_ + 1 - design.place.left();
    };
    QFont face = face_;
    std::array<int, 4> wanted{};
    for (int pixels = QFontInfo(face_).pixelSize(); pixels >= kSmallestPixels; --pixels) {
        face.setPixelSize(pixels);
        const QFontMetrics metrics(face);
        bool fits = true;
        for (std::size_t i = 0; i < kDesigns.size(); ++i) {
            wanted[i] = WidestTextWidth(metrics, kDesigns[i], digits[i]);
            fits = fits && wanted[i] <= room(kDesigns[i]);
        }
        if (fits) break;
    }
    for (std::size_t i = 0; i < kDesigns.size(); ++i) {
        const LabelDesign& design = kDesigns[i];
        QRect place = design.place;
        if (wanted[i] > place.width()) {
            if (design.alignment & Qt::AlignRight)
                place.setLeft(place.right() + 1 - wanted[i]);
            else
                place.setWidth(wanted[i]);
        }
        labels_[i]->setFont(face);
        labels_[i]->setGeometry(place);
    }
    fitted_ = digits;
}

}  // namespace tonvale
