/*
 * Switches the menu between busy and idle and writes the table's header row.
 */
#include "core/session.h"

namespace tonvale {

void SetBusy(Session& session) {
    session.menu = {false, false, false};
}

void SetIdle(Session& session) {
    session.progress.position = session.progress.min;
    // With no work directory, compress stays as SetBusy left it.
    if (!session.WorkDir.empty()) session.menu.compress = true;
    session.menu.analyze = true;
    session.menu.quit = true;
}

void WriteTableHeader(Session& session) {
    session.table.RowAt(0) = kTableHeader;
}

}  // namespace tonvale
