#include "tests/gui/gui_suites.h"

namespace tonvale::testing {

std::unique_ptr<QObject> MakeHostileStartFilesTest();
std::unique_ptr<QObject> MakeSoundWindowTest();

// The start-up on FIFOs, devices and a deleted current folder, and the sounds played through the libraries that
// the Linux build loads.
std::vector<GuiSuite> SystemGuiSuites() {
    return {{"HostileStartFiles", MakeHostileStartFilesTest}, {"SoundWindow", MakeSoundWindowTest}};
}

}  // namespace tonvale::testing
