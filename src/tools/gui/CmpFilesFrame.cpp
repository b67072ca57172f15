/*
 * Lays out the compare dialog and fills it: files chosen after a left click are appended with
 * running numbers, a right click deletes one and renumbers the rest, Compare probes every listed
 * file and fills an n by n coloured grid, a cell click opens a window with the two files' vectors,
 * and Export writes the comparison as CSV. The layout class binds its virtual handlers, which the
 * frame overrides. compared_ and table_ hold the last comparison, haveComparison_ gates the
 * export, and count_ tracks the last number given to a list item.
 */
#include "tools/gui/CmpFilesFrame.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "rayfile/RayFileDocument.h"
#include "ui/gui/ToolWindow.h"
#include "ui/gui/FileChooser.h"

namespace {
// Both conversions go through UTF-8, so paths with characters outside ASCII keep them between the
// list and the comparison code.
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// None yields wxNullColour; OnCompare never passes None, so a cell without a colour keeps its
// default background.
wxColour CellColour(CompareColour colour) {
    switch (colour) {
        case CompareColour::Red: return wxColour(255, 0, 0);
        case CompareColour::Orange: return wxColour(255, 150, 0);
        case CompareColour::Green: return wxColour(0, 255, 0);
        case CompareColour::None: break;
    }
    return wxNullColour;
}
}  // namespace

// ---- the layout -------------------------------------------------------------

CCmpFilesDlg::CCmpFilesDlg(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU, "dialog") {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The scroll bars appear only when needed, and the horizontal one lets long paths be read.
    List = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_NEEDED_SB | wxLB_HSCROLL,
                         wxDefaultValidator, "listBox");
    sizer->Add(List, 1, wxALL | wxEXPAND, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    CompareButton = new wxButton(this, wxID_ANY, _("Compare"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                 "button");
    row->Add(CompareButton, 1, wxALL | wxEXPAND, 5);
    ExportButton = new wxButton(this, wxID_ANY, _("Export"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                "button");
    row->Add(ExportButton, 1, wxALL | wxEXPAND, 5);
    sizer->Add(row, 0, wxEXPAND, 5);

    // The grid starts at 0 by 0; OnCompare gives it its rows and columns.
    Grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "grid");
    Grid->CreateGrid(0, 0);
    // Cells stay read-only; OnCompare turns editing on only while it fills them.
    Grid->EnableEditing(false);
    Grid->EnableGridLines(true);
    Grid->EnableDragGridSize(false);
    Grid->SetMargins(0, 0);
    Grid->EnableDragColMove(false);
    Grid->EnableDragColSize(false);
    Grid->SetColLabelSize(30);
    Grid->SetColLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
    Grid->EnableDragRowSize(false);
    Grid->SetRowLabelSize(80);
    Grid->SetRowLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
    Grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_TOP);
    sizer->Add(Grid, 1, wxALL | wxEXPAND, 5);

    SetSizer(sizer);
    Layout();

    // The handlers are virtual, so these bindings reach the frame's overrides.
    List->Bind(wxEVT_CHAR, &CCmpFilesDlg::OnListKey, this);
    List->Bind(wxEVT_LEFT_DOWN, &CCmpFilesDlg::OnListLeftDown, this);
    List->Bind(wxEVT_RIGHT_DOWN, &CCmpFilesDlg::OnListRightDown, this);
    CompareButton->Bind(wxEVT_BUTTON, &CCmpFilesDlg::OnCompare, this);
    ExportButton->Bind(wxEVT_BUTTON, &CCmpFilesDlg::OnExport, this);
    Grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CCmpFilesDlg::OnGridCellClick, this);
}

CCmpFilesDlg::~CCmpFilesDlg() {
    List->Unbind(wxEVT_CHAR, &CCmpFilesDlg::OnListKey, this);
    List->Unbind(wxEVT_LEFT_DOWN, &CCmpFilesDlg::OnListLeftDown, this);
    List->Unbind(wxEVT_RIGHT_DOWN, &CCmpFilesDlg::OnListRightDown, this);
    CompareButton->Unbind(wxEVT_BUTTON, &CCmpFilesDlg::OnCompare, this);
    ExportButton->Unbind(wxEVT_BUTTON, &CCmpFilesDlg::OnExport, this);
    Grid->Unbind(wxEVT_GRID_CELL_LEFT_CLICK, &CCmpFilesDlg::OnGridCellClick, this);
}

void CCmpFilesDlg::OnGridCellClick(wxGridEvent& event) { event.Skip(); }

CVecInfoDlg::CVecInfoDlg(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU, "dialog") {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Both texts get the same placeholder label and layout; their owner replaces the labels.
    for (wxStaticText** text : {&FirstText, &SecondText}) {
        *text = new wxStaticText(this, wxID_ANY, _("MyLabel"), wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE,
                                 "staticText");
        (*text)->Wrap(-1);
        sizer->Add(*text, 1, wxALL | wxEXPAND, 5);
    }
    SetSizer(sizer);
    Layout();
}

CVectorInfoDlg::CVectorInfoDlg(wxWindow* parent) : CVecInfoDlg(parent, _(VectorInfoTitle), wxSize(284, 79)) {}

// ---- the behaviour ----------------------------------------------------------

CCmpFilesFrame::CCmpFilesFrame(wxWindow* parent, const wxString& openWildcard)
    : CCmpFilesDlg(parent, _(CompareFilesTitle), wxSize(654, 379)), openWildcard_(openWildcard) {
    // The grid stays hidden until the first comparison, and Layout gives its room to the list
    // meanwhile.
    Grid->Hide();
    Layout();
}

std::vector<std::string> CCmpFilesFrame::Items() const {
    std::vector<std::string> items;
    // The list's texts in display order, back in UTF-8.
    for (unsigned i = 0; i < List->GetCount(); ++i) items.push_back(Utf8(List->GetString(i)));
    return items;
}

void CCmpFilesFrame::OnListLeftDown(wxMouseEvent&) {
    const wxArrayString paths = ChooseFilesToOpen(this, _("Open file"), openWildcard_);
    for (size_t i = 0; i < paths.size(); ++i)
        List->Append(FromUtf8(CompareListItem(count_ + int(i) + 1, Utf8(paths[i]))));
    count_ += int(paths.size());
}

void CCmpFilesFrame::OnListRightDown(wxMouseEvent& event) {
    // A right click that misses every item leaves the list unchanged.
    const int item = List->HitTest(event.GetPosition());
    if (item == wxNOT_FOUND) return;
    List->Delete(unsigned(item));
    // The remaining texts are renumbered and written back in place, item by item.
    const std::vector<std::string> renumbered = RenumberCompareList(Items());
    for (size_t i = 0; i < renumbered.size(); ++i) List->SetString(unsigned(i), FromUtf8(renumbered[i]));
    // count_ follows the shortened list so the next additions continue its numbering.
    count_ = int(List->GetCount());
}

void CCmpFilesFrame::OnCompare(wxCommandEvent&) {
    // The list is disabled while the files are probed and the grid is rebuilt, so a click on it
    // cannot change the items during the run.
    List->Disable();
    {
        // The busy cursor lasts only while the files are probed.
        wxBusyCursor busy;
        compared_ = CompareFiles(Items(), ProbeRayFileInfo);
    }
    table_ = CompareTable(compared_);
    haveComparison_ = true;

    const int n = int(compared_.size());
    Grid->EnableEditing(true);
    // wx asserts on deleting rows or columns a grid does not have.
    if (Grid->GetNumberCols() > 0) Grid->DeleteCols(0, Grid->GetNumberCols());
    if (Grid->GetNumberRows() > 0) Grid->DeleteRows(0, Grid->GetNumberRows());
    // An empty list leaves the grid at 0 by 0; the label and cell loops then do nothing.
    if (n > 0) {
        Grid->AppendCols(n);
        Grid->AppendRows(n);
    }
    // Labels of columns that exist: set before the append they are lost.
    for (int c = 0; c < n; ++c) Grid->SetColLabelValue(c, wxString::Format("%d", c + 1));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const CompareCell& cell = table_[size_t(r)][size_t(c)];
            Grid->SetCellValue(r, c, FromUtf8(cell.text));
            if (cell.colour != CompareColour::None) Grid->SetCellBackgroundColour(r, c, CellColour(cell.colour));
        }
    Grid->EnableEditing(false);
    Grid->Show();
    // AutoSize after Show and before Layout, so the sizer lays out the grid at its fitted size.
    Grid->AutoSize();
    Layout();
    List->Enable();
}

void CCmpFilesFrame::OnGridCellClick(wxGridEvent& event) {
    const size_t row = size_t(event.GetRow()), col = size_t(event.GetCol());
    // Label clicks report -1, which the cast turns into the largest size_t, so this check also
    // rejects them.
    if (row >= compared_.size() || col >= compared_.size()) return;
    // The window is modeless and parented to this dialog, and wxWidgets destroys child windows
    // with their parent.
    auto* info = new CVectorInfoDlg(this);
    // Row and column indices plus one match the numbers in the list and the grid labels.
    info->FirstText->SetLabel(FromUtf8(VectorInfoText(int(row) + 1, compared_[row].vector)));
    info->SecondText->SetLabel(FromUtf8(VectorInfoText(int(col) + 1, compared_[col].vector)));
    // GTK's text is wider than the window was made for: it grows to its lines.
    GrowToFit(info);
    info->Show();
}

void CCmpFilesFrame::OnExport(wxCommandEvent&) {
    // Before any comparison Export does nothing, not even open the chooser.
    if (!haveComparison_) return;
    wxFileDialog chooser(this, _("Save file"), wxEmptyString, wxEmptyString, _("CSV files (*.csv)|*.csv"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (chooser.ShowModal() != wxID_OK) return;
    wxString chosen = chooser.GetPath();
    // A chooser answered without being shown keeps the path in its base.
    if (chosen.empty()) chosen = chooser.wxFileDialogBase::GetPath();
    if (chosen.empty()) return;
    // fn_str gives the path in the file system's encoding for writing.
    WriteTextFile(std::string(chosen.fn_str()), CompareCsv(compared_, table_));
}
