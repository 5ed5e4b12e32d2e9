#include "core/session.h"

namespace tonvale {

void SetBusy(Session& session) {
    session.menu = {false, false, false};
}

void SetIdle(Session& session) {
    session.progress.position = session.progress.min;
    if (!session.WorkDir.empty()) session.menu.compress = true;
    if (session.keepCompressDisabled) session.menu.compress = false;
    session.keepCompressDisabled = false;
    session.menu.analyze = true;
    session.menu.quit = true;
}

void WriteTableHeader(Session& session) {
    session.table.RowAt(0) = kTableHeader;
}

}  // namespace tonvale
