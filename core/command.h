#pragma once

#include <functional>

#include "core/session.h"
#include "core/ui.h"

namespace tonvale {

// How a command ended.
enum class Outcome {
    Done,       // its regular end
    Stopped,    // a foreseen stop that it logged (not supported, no RIT, no room ...)
    Cancelled,  // the user cancelled a dialog
    Failed,     // an error ended it; the front end was shown the message
};

// Runs a command at the boundary where its errors are caught: an IoError or ConvertError is shown through
// the Ui and the shell returns to idle, keeping what the command had already done.
Outcome RunCommand(Session& session, Ui& ui, const std::function<Outcome(Session&, Ui&)>& command);

}  // namespace tonvale
