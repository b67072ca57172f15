/*
 * Shows the filter history of one data set as a list of steps, each labelled by the filters it
 * applies. Selecting a step writes its information, and activating one opens a filter view. The
 * data set is found by DataSetId in OpenDocuments every time, so each action reads the history as
 * it is now. When the data set is gone, RefreshList empties the window and closes it. The layout
 * class binds the tree events to virtual handlers that only skip, and the behaviour class
 * overrides them. Closing destroys every registered filter view.
 */
#include "tools/gui/FileUndoListFrame.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "tools/FilterPanelFields.h"
#include "view/DataSet.h"
#include "view/gui/FilterViews.h"

namespace {
// The step number an item stands for.
class CItemData : public wxTreeItemData {
public:
    // Steps are 1-based: history entry i gets step i + 1, so the first entry is step 1.
    explicit CItemData(int step) : step(step) {}
    int step;
};
}  // namespace

// ---- layout ----------------------------------------------------------------------

CUndoListFrame::CUndoListFrame(wxWindow* parent, const wxString& title, const wxSize& size)
    : CHidingToolWindow(parent, title, size,
                        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT |
                            wxTAB_TRAVERSAL,
                        "frame") {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The root is hidden, so the steps appear as a flat list.
    Tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTR_HIDE_ROOT | wxTR_NO_LINES | wxRAISED_BORDER, wxDefaultValidator, "treeCtrl");
    sizer->Add(Tree, 3, wxEXPAND, 5);
    Text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH | wxTE_CENTRE, wxDefaultValidator, "text");
    Text->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER));
    sizer->Add(Text, 3, wxEXPAND, 5);
    SetSizer(sizer);
    Layout();
    // The lambdas call virtual handlers, so the derived class's overrides receive the tree events.
    Tree->Bind(wxEVT_TREE_BEGIN_DRAG, [this](wxTreeEvent& e) { OnBeginDrag(e); });
    Tree->Bind(wxEVT_TREE_END_DRAG, [this](wxTreeEvent& e) { OnEndDrag(e); });
    Tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) { OnItemActivated(e); });
    Tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) { OnSelChanged(e); });
}

// The layout's handlers pass events on, leaving default tree behaviour in place.
void CUndoListFrame::OnBeginDrag(wxTreeEvent& event) { event.Skip(); }
void CUndoListFrame::OnEndDrag(wxTreeEvent& event) { event.Skip(); }
void CUndoListFrame::OnItemActivated(wxTreeEvent& event) { event.Skip(); }
void CUndoListFrame::OnSelChanged(wxTreeEvent& event) { event.Skip(); }

// ---- behaviour ----------------------------------------------------------------------

CFileUndoListFrame::CFileUndoListFrame(wxWindow* parent, int32_t dataSetId)
    : CUndoListFrame(parent, _("Undo List"), wxSize(600, 300)) {
    Tree->UnselectAll();
    // DataSetId has to be set before Fill, because History looks the data set up by it. With no
    // OpenDocuments or no such id, the list starts empty.
    DataSetId = dataSetId;
    Fill(History().value_or(std::deque<FilterState>()));
    Text->Disable();
}

std::optional<std::deque<FilterState>> CFileUndoListFrame::History() const {
    const DataSet* dataSet = OpenDocuments ? OpenDocuments->Get(DataSetId) : nullptr;
    // nullopt marks a data set that is gone, as opposed to one that is present with an empty
    // history; callers treat the two differently.
    if (!dataSet) return std::nullopt;
    return dataSet->GetFilterHistory();
}

void CFileUndoListFrame::Fill(const std::deque<FilterState>& history) {
    // The tree owns its item data, so deleting the items also frees the old CItemData.
    Tree->DeleteAllItems();
    const wxTreeItemId root = Tree->AddRoot(_("List"));
    for (size_t i = 0; i < history.size(); ++i)
        Tree->AppendItem(root, wxString::FromUTF8(StepLabel(history[i].flags)), -1, -1, new CItemData(int(i) + 1));
}

void CFileUndoListFrame::RefreshList(int32_t dataSetId) {
    // -1 keeps the data set already shown.
    if (dataSetId != -1) DataSetId = dataSetId;
    Text->Enable();
    Text->Clear();
    Text->Disable();
    const auto history = History();
    Fill(history.value_or(std::deque<FilterState>()));
    // A closed data set, or one reloaded to its unfiltered rays, has no step
    // to show: the list and its filter views go.
    if (!history || history->empty()) Close();
}

bool CFileUndoListFrame::ShowStepInformation(int step) {
    const auto history = History();
    // The bounds allow steps 1..size: with three steps, step 3 reads index 2 and step 4 returns
    // false.
    if (!history || step < 1 || size_t(step) > history->size()) return false;
    Text->Enable();
    Text->Clear();
    for (const InfoRun& run : StepInformation((*history)[size_t(step) - 1])) {
        // Each run sets the default style before it is appended, so red runs and black runs
        // alternate in one pane.
        Text->SetDefaultStyle(wxTextAttr(run.red ? *wxRED : *wxBLACK));
        Text->AppendText(wxString::FromUTF8(run.text));
    }
    Text->Disable();
    Layout();
    return true;
}

void CFileUndoListFrame::OnSelChanged(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    // The hidden root and items without CItemData show nothing.
    if (!item.IsOk() || item == Tree->GetRootItem()) return;
    const auto* data = dynamic_cast<CItemData*>(Tree->GetItemData(item));
    if (!data) return;
    // The data set went away since the list was built.
    if (!History()) {
        // The data set went away, so the refresh empties the list and closes the window.
        RefreshList(-1);
        return;
    }
    ShowStepInformation(data->step);
}

void CFileUndoListFrame::OpenFilterView(int step) {
    const auto history = History();
    if (!history) {
        RefreshList(-1);
        return;
    }
    if (step < 1 || size_t(step) > history->size()) return;
    // The view takes the information pane's text as it stands, that is, whatever the last
    // selection wrote there.
    auto* view = new CFilterViewFrame(this, DataSetId, step, Text->GetValue(), wxDefaultPosition, wxSize(400, 600),
                                      wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT);
    view->Show();
    // Lets the main window hook the new view up.
    if (FilterViewOpened) FilterViewOpened(view);
}

void CFileUndoListFrame::OnItemActivated(wxTreeEvent& event) {
    if (const auto* data = dynamic_cast<CItemData*>(Tree->GetItemData(event.GetItem()))) OpenFilterView(data->step);
}

void CFileUndoListFrame::OnClose(wxCloseEvent& event) {
    // Every filter view of the program goes, not only those opened here.
    FilterViewList::HideAll();
    // The list is copied after HideAll because Remove changes it while the loop runs.
    const std::vector<CFilterViewFrame*> views = FilterViewList::Frames();
    for (CFilterViewFrame* view : views) {
        FilterViewList::Remove(view);
        view->Destroy();
    }
    // Hidden, and the main window told (it takes the focus back).
    CHidingToolWindow::OnCloseWindow(event);
}
