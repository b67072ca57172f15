#include "tools/gui/FileUndoListFrame.h"

#include <wx/sizer.h>
#include <wx/treectrl.h>

#include "view/DataSet.h"
#include "view/ViewInput.h"
#include "view/gui/FilterViews.h"

namespace {
// The step number an item stands for.
class StepData : public wxTreeItemData {
public:
    explicit StepData(int step) : step(step) {}
    int step;
};
}  // namespace

CFileUndoListFrame::CFileUndoListFrame(wxWindow* parent, int32_t dataSetId)
    : CToolFrame(parent, _("Undo List"), wxSize(600, 300)) {
    Tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE, wxDefaultValidator, "treeCtrl");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(Tree, 1, wxEXPAND);
    SetSizer(sizer);
    Tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CFileUndoListFrame::OnActivated, this);
    RefreshList(dataSetId);
}

void CFileUndoListFrame::RefreshList(int32_t dataSetId) {
    DataSetId = dataSetId;
    Tree->DeleteAllItems();
    const wxTreeItemId root = Tree->AddRoot("steps");
    const DataSet* dataSet = OpenDocuments ? OpenDocuments->Get(dataSetId) : nullptr;
    if (!dataSet) return;
    const auto history = dataSet->GetFilterHistory();
    for (size_t i = 0; i < history.size(); ++i) {
        const wxString label =
            wxString::Format(_("Step %d "), int(i) + 1) + wxString::FromUTF8(FilterViewTitle(history[i]));
        Tree->AppendItem(root, label, -1, -1, new StepData(int(i) + 1));
    }
}

void CFileUndoListFrame::OpenFilterView(int step) {
    const DataSet* dataSet = OpenDocuments ? OpenDocuments->Get(DataSetId) : nullptr;
    if (!dataSet || step < 1 || size_t(step) > dataSet->GetFilterHistory().size()) return;
    new CFilterViewFrame(GetParent(), DataSetId, step, wxString::Format(_("Filter step %d"), step),
                         wxDefaultPosition, wxSize(600, 400), wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT);
}

void CFileUndoListFrame::OnActivated(wxTreeEvent& event) {
    if (const auto* data = dynamic_cast<StepData*>(Tree->GetItemData(event.GetItem()))) OpenFilterView(data->step);
}

void CFileUndoListFrame::OnCloseWindow(wxCloseEvent& event) {
    // The filter views go out of sight with their list; the view shows
    // them again when it is idle and active.
    FilterViewList::HideAll();
    CToolFrame::OnCloseWindow(event);
}
