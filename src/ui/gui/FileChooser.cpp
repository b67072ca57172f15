#include "ui/gui/FileChooser.h"

#include <wx/filedlg.h>

wxArrayString ChooseFilesToOpen(wxWindow* parent, const wxString& message, const wxString& wildcard) {
    wxFileDialog dialog(parent, message, wxEmptyString, wxEmptyString, wildcard,
                        wxFD_OPEN | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize, "filedlg");
    wxArrayString chosen;
    if (dialog.ShowModal() != wxID_OK) return chosen;
    dialog.GetPaths(chosen);
    // GTK lists the chosen files only for a dialog it showed itself; a path
    // set on the dialog (as tests do) is kept by the base class.
    if (chosen.empty()) dialog.wxFileDialogBase::GetPaths(chosen);
    wxArrayString paths;
    for (const wxString& path : chosen)
        if (!path.empty()) paths.Add(path);
    return paths;
}
