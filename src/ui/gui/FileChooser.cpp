#include "ui/gui/FileChooser.h"

#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include <memory>

#include "core/PathParts.h"

wxArrayString ChooseFilesToOpen(wxWindow* parent, const wxString& message, const wxString& wildcard) {
    // GTK matches the patterns case by case: "cu_1.IES" must be listed too.
    const wxString patterns = wxString::FromUTF8(CaseInsensitiveWildcard(std::string(wildcard.utf8_str())));
    wxFileDialog dialog(parent, message, wxEmptyString, wxEmptyString, patterns, wxFD_OPEN | wxFD_MULTIPLE,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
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

bool PickerBeingTyped(wxFilePickerCtrl& picker) {
    const wxTextCtrl* text = picker.GetTextCtrl();
    return text && wxWindow::FindFocus() == text;
}

void WhenTypedPathLeft(wxFilePickerCtrl& picker, std::function<void()> done) {
    wxTextCtrl* text = picker.GetTextCtrl();
    wxWindow* top = wxGetTopLevelParent(&picker);
    if (!text || !top) return;
    // The picker keeps its field's own focus and text events to itself; its
    // change event says that the field was typed in, and the window around
    // it hears where the keyboard goes next.
    auto typed = std::make_shared<bool>(false);
    picker.Bind(wxEVT_FILEPICKER_CHANGED, [text, typed](wxFileDirPickerEvent& event) {
        if (wxWindow::FindFocus() == text) *typed = true;
        event.Skip();
    });
    top->Bind(wxEVT_CHILD_FOCUS, [text, typed, done = std::move(done)](wxChildFocusEvent& event) {
        event.Skip();
        if (!*typed || wxWindow::FindFocus() == text) return;
        *typed = false;
        // A dialog that closes takes the keyboard away too: nothing to check.
        if (text->IsShownOnScreen()) done();
    });
}
