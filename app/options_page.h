#pragma once

#include <utility>
#include <vector>

#include <QWidget>

#include "core/options.h"

class QCheckBox;
class QLineEdit;

namespace tonvale {

// The "options" page: the logo, the maker's address and the two groups of options. Every change the user
// makes is written to the options at once, so a command reads it at its next use.
class OptionsPage final : public QWidget {
    Q_OBJECT
public:
    OptionsPage(Options& options, QWidget* parent);

    // Puts the options' values into the controls.
    void ShowOptions();

private:
    Options& options_;
    QLineEdit* minNumRing_;
    QLineEdit* freeLen_;
    QCheckBox* searchFree_ = nullptr;
    std::vector<std::pair<QCheckBox*, bool Options::*>> checks_;
};

}  // namespace tonvale
