#pragma once
// "Convert current ray file": one button per ray-file format; the format of
// the current file has none to press. Made once by the main window and run
// modally; while it is up the converters report their progress on it.
#include <wx/dialog.h>

#include <array>

class wxButton;

class FileConverter : public wxDialog {
public:
    explicit FileConverter(wxWindow* parent);

    // Enables every format button but the one of `currentRayFileType`
    // (RayFileType codes 1..6; any other value enables all).
    void UpdateButtons(int currentRayFileType);

    // In RayFileType order: ASAP, Zemax, Speos, LightTools, LucidShape, TracePro.
    std::array<wxButton*, 6> FormatButtons{};
};
