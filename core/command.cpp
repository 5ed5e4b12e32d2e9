#include "core/command.h"

#include <ios>
#include <new>

#include "core/errors.h"
#include "core/escaped_text.h"
#include "core/file_io.h"

namespace tonvale {
namespace {

std::string MessageOf(const std::exception_ptr& error, const Ui* ui) {
    try {
        std::rethrow_exception(error);
    } catch (const ConvertError& e) {
        if (e.option.empty()) return e.what();
        return (ui != nullptr ? ui->OptionName(e.option) : e.option) + ": " + e.what();
    } catch (const UserError& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return "not enough memory to go on; the command was ended";
    } catch (const std::ios_base::failure& e) {
        return std::string("input/output error: ") + e.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown error ended the command";
    }
}

}  // namespace

std::string FailureMessage(const std::exception_ptr& error, const Ui& ui) {
    return EscapeControls(MessageOf(error, &ui));
}

std::string FailureMessage(const std::exception_ptr& error) {
    return EscapeControls(MessageOf(error, nullptr));
}

std::string FailureFile(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const UserError& e) {
        return e.File();
    } catch (...) {
        return {};
    }
}

bool RunStep(Ui& ui, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (...) {
        ui.ShowError(FailureMessage(std::current_exception(), ui));
    }
    return false;
}

IdleOnReturn::IdleOnReturn(Session& session) : session_(session), errorsInFlight_(std::uncaught_exceptions()) {}

IdleOnReturn::~IdleOnReturn() {
    if (std::uncaught_exceptions() == errorsInFlight_) SetIdle(session_);
}

Outcome RunCommand(Session& session, Ui& ui, const std::function<Outcome(Session&, Ui&)>& command) {
    const CommandScope inputs(session.files);
    Outcome outcome = Outcome::Failed;
    if (RunStep(ui, [&] { outcome = command(session, ui); })) return outcome;
    SetIdle(session);
    return Outcome::Failed;
}

}  // namespace tonvale
