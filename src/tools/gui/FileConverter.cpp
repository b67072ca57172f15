#include "tools/gui/FileConverter.h"

#include <wx/button.h>
#include <wx/sizer.h>

FileConverter::FileConverter(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Convert current ray file"), wxDefaultPosition, wxSize(610, 90),
               wxDEFAULT_DIALOG_STYLE, "dialog") {
    static const char* const names[] = {"ASAP", "Zemax", "Speos", "LightTools", "LucidShape", "TracePro"};
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (size_t i = 0; i < FormatButtons.size(); ++i) {
        FormatButtons[i] = new wxButton(this, wxID_ANY, names[i]);
        row->Add(FormatButtons[i], 1, wxALL | wxEXPAND, 5);
    }
    SetSizer(row);
    Layout();
}

void FileConverter::UpdateButtons(int currentRayFileType) {
    for (size_t i = 0; i < FormatButtons.size(); ++i) FormatButtons[i]->Enable(int(i) + 1 != currentRayFileType);
}
