#pragma once
// The compare-files dialog: a numbered list of ray files, and after
// "Compare" a square table of how closely their flux vectors point the same
// way; a click on a cell shows the two vectors, "Export" saves the table as
// semicolon-separated text. Built for one modal run.
#include <wx/dialog.h>

#include <vector>

#include "tools/CompareFiles.h"

class wxButton;
class wxGrid;
class wxGridEvent;
class wxListBox;
class wxStaticText;

// The layout: the list over "Compare" and "Export" over the grid; its
// handlers only pass the events on.
class CCmpFilesDlg : public wxDialog {
public:
    CCmpFilesDlg(wxWindow* parent, const wxString& title, const wxSize& size);
    ~CCmpFilesDlg() override;

    wxListBox* List = nullptr;
    wxButton* CompareButton = nullptr;
    wxButton* ExportButton = nullptr;
    wxGrid* Grid = nullptr;

protected:
    virtual void OnListKey(wxKeyEvent& event) { event.Skip(); }
    virtual void OnListLeftDown(wxMouseEvent& event) { event.Skip(); }
    virtual void OnListRightDown(wxMouseEvent& event) { event.Skip(); }
    virtual void OnCompare(wxCommandEvent& event) { event.Skip(); }
    virtual void OnExport(wxCommandEvent& event) { event.Skip(); }
    virtual void OnGridCellClick(wxGridEvent& event);
};

class CCmpFilesFrame final : public CCmpFilesDlg {
public:
    // `openWildcard`: the program's wildcard of every file it opens.
    CCmpFilesFrame(wxWindow* parent, const wxString& openWildcard);

    // What the last comparison found (empty before the first), for export.
    const std::vector<CompareEntry>& Compared() const { return compared_; }
    int Count() const { return count_; }

protected:
    // Typing in the list does nothing.
    void OnListKey(wxKeyEvent&) override {}
    // Adds files chosen in the open dialog after the ones listed.
    void OnListLeftDown(wxMouseEvent& event) override;
    // Removes the file under the mouse and numbers the rest again.
    void OnListRightDown(wxMouseEvent& event) override;
    void OnCompare(wxCommandEvent& event) override;
    void OnExport(wxCommandEvent& event) override;
    // Opens a window with the two files' vectors.
    void OnGridCellClick(wxGridEvent& event) override;

private:
    std::vector<std::string> Items() const;

    wxString openWildcard_;
    int count_ = 0;
    bool haveComparison_ = false;
    std::vector<CompareEntry> compared_;
    std::vector<std::vector<CompareCell>> table_;
};

// The layout of the vector window: two centred texts.
class CVecInfoDlg : public wxDialog {
public:
    CVecInfoDlg(wxWindow* parent, const wxString& title, const wxSize& size);

    wxStaticText* FirstText = nullptr;
    wxStaticText* SecondText = nullptr;
};

class CVectorInfoDlg final : public CVecInfoDlg {
public:
    // "Vector information", 284 x 79.
    explicit CVectorInfoDlg(wxWindow* parent);
};
