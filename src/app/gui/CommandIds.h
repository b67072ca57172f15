#pragma once
// The toolkit ids of the main window's commands.
#include <wx/defs.h>

#include "app/Commands.h"

static_assert(kFirstCommandId > wxID_HIGHEST, "command ids must not meet the toolkit's own");

inline int WxId(CommandId id) { return kFirstCommandId + int(id); }
// The command of a toolkit id; CommandCount for an id that is none.
inline CommandId CommandOf(int wxId) {
    const int index = wxId - kFirstCommandId;
    return index >= 0 && index < CommandCount ? CommandId(index) : CommandCount;
}
