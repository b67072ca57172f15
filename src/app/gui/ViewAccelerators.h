#pragma once
// F12 (gallery) and the letter i (intensity readout) work in every window
// of the program that may have the keyboard focus.
#include <wx/accel.h>

class wxWindow;

// The accelerator table of the view keys.
wxAcceleratorTable ViewAcceleratorTable();

// Gives `window` the table and passes its commands on to the main window:
// dialogs keep command events to themselves, so without this the keys would
// fire there and be lost.
void InstallViewAccelerators(wxWindow* window);
