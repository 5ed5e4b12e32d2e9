#include "core/command.h"

#include "core/errors.h"

namespace tonvale {

Outcome RunCommand(Session& session, Ui& ui, const std::function<Outcome(Session&, Ui&)>& command) {
    try {
        return command(session, ui);
    } catch (const IoError& e) {
        ui.ShowError(e.what());
    } catch (const ConvertError& e) {
        ui.ShowError(e.what());
    }
    SetIdle(session);
    return Outcome::Failed;
}

}  // namespace tonvale
