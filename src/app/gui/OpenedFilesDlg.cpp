/*
 * Builds a dialog with one sorted, single-selection list of open document paths and switches to
 * the document the user double-clicks. The base class lays out the list and routes double clicks
 * to a virtual handler. The derived class fills the list from the registry and carries the switch
 * callback.
 */
#include "app/gui/OpenedFilesDlg.h"

#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include "view/DataSet.h"

OpenedFilesDlg::OpenedFilesDlg(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    FileList = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                             wxLB_SINGLE | wxLB_SORT | wxLB_HSCROLL | wxLB_NEEDED_SB, wxDefaultValidator, "listBox");
    sizer->Add(FileList, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    Layout();
    Centre(wxBOTH);
    FileList->Bind(wxEVT_LISTBOX_DCLICK, &OpenedFilesDlg::OnListDoubleClick, this);
}

OpenedFilesDlg::~OpenedFilesDlg() { FileList->Unbind(wxEVT_LISTBOX_DCLICK, &OpenedFilesDlg::OnListDoubleClick, this); }

COpenedFilesDlg::COpenedFilesDlg(wxWindow* parent, const DocumentRegistry& registry,
                                 std::function<void(const std::string&)> switchToDocument)
    : OpenedFilesDlg(parent, _("Opened files"), wxSize(800, 300)), switchToDocument_(std::move(switchToDocument)) {
    // Null registry entries are skipped. Paths use the file-name converter, the same encoding that
    // fn_str uses when the handler reads them back.
    for (const auto& [id, dataSet] : registry.Entries)
        if (dataSet) FileList->Append(wxString(dataSet->GetFilePath().c_str(), *wxConvFileName));
}

void COpenedFilesDlg::OnListDoubleClick(wxCommandEvent&) {
    const int selection = FileList->GetSelection();
    if (selection == wxNOT_FOUND) return;
    // The list is sorted, so selection indices do not follow registry order; the path text itself
    // identifies the document.
    const std::string path(FileList->GetString(unsigned(selection)).fn_str());
    if (switchToDocument_) switchToDocument_(path);
    // Passing false lets a close handler veto the close.
    Close(false);
}
