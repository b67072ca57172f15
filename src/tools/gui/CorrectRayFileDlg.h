#pragma once
// The repair of a ray file whose header flux disagrees with its rays. For
// now the dialog only says so; the repair itself comes with the ray-file
// tools.
#include <wx/dialog.h>

class IFile;

extern const char* const RepairNotAvailableText;

class CCorrectRayFileDlg : public wxDialog {
public:
    CCorrectRayFileDlg(wxWindow* parent, IFile& file);

    IFile& File;
};
