#pragma once

#include <array>

#include <QFont>

class QLabel;
class QWidget;

namespace tonvale {

struct Meter;

// The four read-outs beside the meter: where the drawn stretch begins (Lstart) and ends (Lend), the address
// under the pointer (Label6) and the label of the stripe under it (Label7). They share the strip between the
// log and the meter; each is wide enough for the widest text it can show, and where the window's face is too
// wide for the strip, all four take the largest smaller size of it at which every one fits, so that none
// reaches over the log or under the meter.
class MeterLabels {
public:
    // Makes the labels on page; the strip runs from column stripLeft to column stripRight, both included.
    MeterLabels(QWidget* page, int stripLeft, int stripRight);

    // Shows the meter's label texts; a longer text than the labels were made for (an address of an image over
    // 16 MiB has seven digits) fits the labels anew.
    void Show(const Meter& meter);

private:
    // For each label, the characters between its prefix and suffix it is fitted for.
    using Digits = std::array<int, 4>;

    void Fit(const Digits& digits);

    std::array<QLabel*, 4> labels_{};
    int stripLeft_;
    int stripRight_;
    QFont face_;
    Digits fitted_{};
};

}  // namespace tonvale
