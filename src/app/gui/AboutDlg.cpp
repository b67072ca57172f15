/*
 * Builds the about box as one vertical column: the drawn program picture, which takes any extra
 * height, above a centred link to the maker's site. The title passed to the constructor is
 * overwritten, and the dialog then shrinks or grows to fit its content.
 */
#include "app/gui/AboutDlg.h"

#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "app/gui/App.h"

const char* const MakerWebAddress = "https://www.example.com/lumascope";

CAboutDlg::CAboutDlg(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // MakeSplashBitmap draws a new bitmap on each call; proportion 1 lets the picture take the
    // extra height when the dialog is resized.
    Picture = new wxStaticBitmap(this, wxID_ANY, MakeSplashBitmap(), wxDefaultPosition, wxDefaultSize, 0,
                                 "staticBitmap");
    sizer->Add(Picture, 1, wxEXPAND | wxALL, 5);
    WebLink = new wxHyperlinkCtrl(this, wxID_ANY, _("KORVA Website"), MakerWebAddress, wxDefaultPosition, wxDefaultSize,
                                  wxHL_DEFAULT_STYLE, "hyperlink");
    sizer->Add(WebLink, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Built from Unicode: a narrow "\xAE" literal would not convert (Latin-1 byte, UTF-8 source).
    SetTitle(wxString(L"\u00AE") + wxGetTranslation(" KORVA LumaScope"));
    SetSizer(sizer);
    // Fit replaces the starting size passed to the constructor with the size the sizer needs.
    Fit();
    Layout();
}
