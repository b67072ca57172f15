#pragma once
#include <wx/arrstr.h>
#include <wx/window.h>

#include <functional>

class wxFileDialog;
class wxFilePickerCtrl;

// Asks for one or several files to open with the program's file dialog,
// titled `message` and offering `wildcard`. Returns the chosen paths (none
// when the user cancelled).
wxArrayString ChooseFilesToOpen(wxWindow* parent, const wxString& message, const wxString& wildcard);

// The one path chosen in a file dialog that ran modally. GTK knows it only
// for a dialog it showed itself; a path set on the dialog (as tests do) is
// kept by the base class.
wxString ChosenPath(const wxFileDialog& dialog);

// A path typed or pasted into a picker's text field is half written until
// the user leaves the field: the picker reports every keystroke as a change.
// True while that field holds the keyboard, so that a change handler can
// leave the check to `WhenTypedPathLeft`.
bool PickerBeingTyped(wxFilePickerCtrl& picker);
// Calls `done` when the user leaves the picker's text field after typing in
// it (a path chosen with the browse button comes as the change event).
void WhenTypedPathLeft(wxFilePickerCtrl& picker, std::function<void()> done);
