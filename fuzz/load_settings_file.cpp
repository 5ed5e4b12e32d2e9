#include <filesystem>

#include "core/paths.h"
#include "core/settings.h"
#include "fuzz/drivers.h"
#include "fuzz/outcomes.h"
#include "fuzz/scratch.h"

namespace tonvale::fuzz {

// Input: the settings file. The window loads it at start-up and saves it when it closes; what it saved must load
// back to the same options.
void LoadSettingsFile(Input input) {
    const std::filesystem::path work = EmptyScratchFolder("settings");
    WriteBytes(work / "Tonvale.ini", input);

    RunToErrors([&] {
        Session session;
        session.WorkDir = ToText(work);
        LoadSettings(session);
        SaveSettings(session);
        Session again;
        again.WorkDir = session.WorkDir;
        LoadSettings(again);
        Expect(again.openDialogFileName == session.openDialogFileName, "the open dialog's file name changed");
    });
}

}  // namespace tonvale::fuzz
