#include "tests/gui/gui_suites.h"

namespace tonvale::testing {

// The hostile start-up files are POSIX ones (FIFOs, devices, a deleted current folder): Windows has none to add.
std::vector<GuiSuite> SystemGuiSuites() {
    return {};
}

}  // namespace tonvale::testing
