#pragma once
#include <wx/arrstr.h>
#include <wx/window.h>

class wxFileDialog;

// Asks for one or several files to open with the program's file dialog,
// titled `message` and offering `wildcard`. Returns the chosen paths (none
// when the user cancelled).
wxArrayString ChooseFilesToOpen(wxWindow* parent, const wxString& message, const wxString& wildcard);

// The one path chosen in a file dialog that ran modally. GTK knows it only
// for a dialog it showed itself; a path set on the dialog (as tests do) is
// kept by the base class.
wxString ChosenPath(const wxFileDialog& dialog);
