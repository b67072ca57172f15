#pragma once
// The about box: the program's picture and a link to the maker's web site.
#include <wx/dialog.h>

class wxStaticBitmap;
class wxHyperlinkCtrl;

// The maker's web site behind the about box's link.
extern const char* const MakerWebAddress;

class CAboutDlg : public wxDialog {
public:
    // The title given is replaced by "® KORVA LumaScope"; the size is only
    // the starting size, the dialog fits itself to its content.
    CAboutDlg(wxWindow* parent, const wxString& title = wxEmptyString, const wxSize& size = wxSize(370, 270));

    wxStaticBitmap* Picture = nullptr;
    wxHyperlinkCtrl* WebLink = nullptr;
};
