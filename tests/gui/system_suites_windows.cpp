#include "tests/gui/gui_suites.h"

namespace tonvale::testing {

// The hostile start-up files are POSIX ones (FIFOs, devices, a deleted current folder), and the sound libraries
// are the Linux build's: Windows has no suite of its own to add.
std::vector<GuiSuite> SystemGuiSuites() {
    return {};
}

}  // namespace tonvale::testing
