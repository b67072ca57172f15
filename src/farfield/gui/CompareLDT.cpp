/*
 * A small dialog that lays a second far-field file over the current far field for comparison, or
 * takes it away again. Loading runs a file dialog, has the host read the file, and attaches the
 * result to the current far field inside an edit guard. Clearing resets that far field's compared
 * pointer under the same guard. Both end through Finish, so the dialog works whether it was shown
 * modally or not. The current far field is asked of the host at each step and never kept between
 * calls.
 */
#include "farfield/gui/CompareLDT.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include "core/PathParts.h"
#include "farfield/ComparedFarField.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/gui/FarFieldDialogHost.h"
#include "ui/gui/FileChooser.h"

// Caption, system menu and close box only, so the dialog has no resize border; the two buttons
// stack vertically, each stretched to the full width with a 5 px margin.
CCompareLDT::CCompareLDT(wxWindow* parent, IFarFieldDialogHost& host, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      host_(host) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    LoadButton = new wxButton(this, wxID_ANY, _("Load second far-field file"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
    sizer->Add(LoadButton, 0, wxEXPAND | wxALL, 5);
    ClearButton = new wxButton(this, wxID_ANY, _("Clear second far-field file"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button");
    sizer->Add(ClearButton, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    // Never smaller than GTK's buttons need.
    SetMinSize(wxSize(size.x, -1));
    // Fits the dialog to what the sizer needs; the minimum set just before keeps it at least as
    // wide as the requested size.
    sizer->SetSizeHints(this);
    Layout();
    // Bound here and unbound in the destructor with the same handler and target.
    LoadButton->Bind(wxEVT_BUTTON, &CCompareLDT::OnLoadSecondFile, this);
    ClearButton->Bind(wxEVT_BUTTON, &CCompareLDT::OnClearSecondFile, this);
}

CCompareLDT::~CCompareLDT() {
    LoadButton->Unbind(wxEVT_BUTTON, &CCompareLDT::OnLoadSecondFile, this);
    ClearButton->Unbind(wxEVT_BUTTON, &CCompareLDT::OnClearSecondFile, this);
}

void CCompareLDT::OnLoadSecondFile(wxCommandEvent&) {
    // The comparison needs a far field to lay the file over.
    if (!host_.CurrentFarField()) return;
    // The dialog stays up under the file dialog: hiding a modal dialog would
    // end its modal run under GTK.
    wxFileDialog dialog(this, _("Open file"), wxEmptyString, wxEmptyString,
                        wxString::FromUTF8(CaseInsensitiveWildcard(FarFieldFilesWildcard)), wxFD_OPEN,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) return;
    // The chosen path in the file-name encoding; an empty path ends the handler with nothing
    // changed and the dialog still open.
    const std::string path(ChosenPath(dialog).fn_str());
    if (path.empty()) return;
    // The current far field is asked for again after the file is read rather than reused from the
    // first check.
    std::unique_ptr<IFernInterface> second = host_.OpenFarFieldFile(path);
    IFernInterface* far = host_.CurrentFarField();
    // When the file could not be read or no far field is current, the dialog closes with nothing
    // attached.
    if (!second || !far) {
        Finish();
        return;
    }
    // If the guard cannot be taken, the handler returns with the dialog still up and `second` is
    // destroyed as it leaves scope.
    FarFieldEditGuard edit;
    if (!edit) return;  // the far field is being edited: it keeps what it has
    std::string error;
    // On failure the error text is translated and logged, and the dialog stays open so another
    // file can be chosen.
    if (!AttachComparedFarField(*far, std::move(second), error)) {
        wxLogError("%s", wxGetTranslation(wxString::FromUTF8(error)));
        return;
    }
    // Released only on success; every early return leaves the guard to its destructor.
    edit.Release();
    host_.RedrawView();
    Finish();
}

void CCompareLDT::OnClearSecondFile(wxCommandEvent&) {
    FarFieldEditGuard edit;
    if (!edit) return;
    if (IFernInterface* far = host_.CurrentFarField()) {
        // Dropping the compared far field; without a current far field nothing changes, but the
        // dialog still closes.
        far->compared.reset();
        edit.Release();
        host_.RedrawView();
    }
    Finish();
}

void CCompareLDT::Finish() {
    // Ends a modal run with OK, or hides a modeless dialog.
    if (IsModal()) EndModal(wxID_OK);
    else Hide();
}
