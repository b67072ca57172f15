#include "tools/gui/CmpFilesFrame.h"

CCmpFilesFrame::CCmpFilesFrame(wxWindow* parent)
    : CPlaceholderDialog(parent, _("Compare files"), wxSize(500, 300),
                         _("Compares the flux vectors of ray files.")) {}
