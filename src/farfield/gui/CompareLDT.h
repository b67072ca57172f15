#pragma once
// "Second far-field file": loads a far-field file to lay over the current
// far field for comparison, or clears it.
#include <wx/dialog.h>

class IFarFieldDialogHost;
class wxButton;

class CCompareLDT : public wxDialog {
public:
    CCompareLDT(wxWindow* parent, IFarFieldDialogHost& host, const wxString& title, const wxSize& size);
    ~CCompareLDT() override;

    // Asks for a far-field file and makes it the current far field's
    // compared one; a file with another number of C-planes is refused and
    // the dialog stays. Nothing without a current far field.
    void OnLoadSecondFile(wxCommandEvent& event);
    // The current far field's compared far field goes; the dialog closes.
    void OnClearSecondFile(wxCommandEvent& event);

    wxButton* LoadButton = nullptr;
    wxButton* ClearButton = nullptr;

private:
    void Finish();

    IFarFieldDialogHost& host_;
};
