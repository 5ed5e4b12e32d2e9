#pragma once

#include <exception>
#include <functional>
#include <string>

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

// The message for a failure: the error's own text, which names the file or the value (an option's text with the
// option's name as the front end shows it), or a plain description for failures that carry none. Control
// characters (of a file name, say) are written as "\xHH", so that a message stays one line and sends no
// terminal controls.
[[nodiscard]] std::string FailureMessage(const std::exception_ptr& error, const Ui& ui);
[[nodiscard]] std::string FailureMessage(const std::exception_ptr& error);
// The file a failure names (a UserError's), as given; empty for a failure that names none.
[[nodiscard]] std::string FailureFile(const std::exception_ptr& error);

// Runs a step outside the commands (a start-up or closing step); any failure is shown through the Ui. False when
// the step failed.
bool RunStep(Ui& ui, const std::function<void()>& step);

// Returns the shell to idle where a command returns: a command holds one from the point on which every return
// ends idle, so that no return can forget it. An error passes it by: the boundary (RunCommand) shows the error
// while the shell still looks busy, then returns to idle.
class IdleOnReturn {
public:
    explicit IdleOnReturn(Session& session);
    ~IdleOnReturn();
    IdleOnReturn(const IdleOnReturn&) = delete;
    IdleOnReturn& operator=(const IdleOnReturn&) = delete;

private:
    Session& session_;
    int errorsInFlight_;  // those already under way where the command took it
};

// Runs a command at the boundary where its errors are caught: any failure is shown through the Ui and the shell
// returns to idle, keeping what the command had already done. The files the command reads with session.files are
// its inputs, which no output written with it may overwrite while it runs.
Outcome RunCommand(Session& session, Ui& ui, const std::function<Outcome(Session&, Ui&)>& command);

}  // namespace tonvale
