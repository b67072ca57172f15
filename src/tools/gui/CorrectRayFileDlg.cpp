#include "tools/gui/CorrectRayFileDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "rayfile/RayFileDocument.h"
#include "core/TextFormat.h"

const char* const RepairNotAvailableText =
    "The flux in the header of this file (%g) differs from the sum of its rays (%g).\n"
    "Repairing ray files is not available in this version.";

CCorrectRayFileDlg::CCorrectRayFileDlg(wxWindow* parent, IFile& file)
    : wxDialog(parent, wxID_ANY, _("Correct ray file"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      File(file) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const std::string text = FormatGlText(RepairNotAvailableText, file.totalFlux, file.HistogramFluxTotal());
    sizer->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text)), 0, wxALL, 10);
    sizer->Add(CreateButtonSizer(wxOK), 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 10);
    SetSizerAndFit(sizer);
}
