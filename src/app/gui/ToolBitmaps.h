#pragma once
// The 32 x 32 pictures of the toolbar, drawn at start-up.
#include <wx/bitmap.h>

#include "app/Commands.h"

// The picture of a tool; a plain frame for a command without one.
wxBitmap MakeToolBitmap(CommandId tool);
