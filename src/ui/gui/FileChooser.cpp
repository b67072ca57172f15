#include "ui/gui/FileChooser.h"

#include <wx/filedlg.h>

#include "core/PathParts.h"

wxArrayString ChooseFilesToOpen(wxWindow* parent, const wxString& message, const wxString& wildcard) {
    // GTK matches the patterns case by case: "cu_1.IES" must be listed too.
    const wxString patterns = wxString::FromUTF8(CaseInsensitiveWildcard(std::string(wildcard.utf8_str())));
    wxFileDialog dialog(parent, message, wxEmptyString, wxEmptyString, patterns,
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

wxString ChosenPath(const wxFileDialog& dialog) {
    const wxString path = dialog.GetPath();
    return path.empty() ? dialog.wxFileDialogBase::GetPath() : path;
}
