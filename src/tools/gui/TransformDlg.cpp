#include "tools/gui/TransformDlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "rayfile/RayFileDocument.h"
#include "view/DataSet.h"
#include "view/WindowHost.h"

CTransformDlg::CTransformDlg(wxWindow* parent, IWindowHost& host)
    : CToolDialog(parent, _("Transform rays"), wxSize(310, 495)), host_(host) {
    static const char* const labels[] = {"Translate X", "Translate Y", "Translate Z",
                                         "Rotate X",    "Rotate Y",    "Rotate Z"};
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    for (size_t i = 0; i < Fields.size(); ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, _(labels[i])), 0, wxALIGN_CENTER_VERTICAL);
        Fields[i] = new wxTextCtrl(this, wxID_ANY, "0.0");
        grid->Add(Fields[i], 1, wxEXPAND);
    }
    Log = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxTE_MULTILINE | wxTE_READONLY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxALL | wxEXPAND, 5);
    sizer->Add(Log, 1, wxALL | wxEXPAND, 5);
    SetSizer(sizer);
    Layout();
}

void CTransformDlg::Reset() {
    for (wxTextCtrl* field : Fields) field->ChangeValue("0.0");
    Log->Clear();
}

void CTransformDlg::OnCloseWindow(wxCloseEvent& event) {
    CToolDialog::OnCloseWindow(event);
    DataSet* dataSet = host_.GetCurrentDataSet();
    if (dataSet && dataSet->Kind == KindNearField && dataSet->RayFile) dataSet->RayFile->ResetTransform();
}
