#pragma once
#include <wx/arrstr.h>
#include <wx/window.h>

// Asks for one or several files to open with the program's file dialog,
// titled `message` and offering `wildcard`. Returns the chosen paths (none
// when the user cancelled).
wxArrayString ChooseFilesToOpen(wxWindow* parent, const wxString& message, const wxString& wildcard);
