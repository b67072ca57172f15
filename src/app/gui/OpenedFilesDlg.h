#pragma once
// The list of opened files, from which the user makes one current again.
#include <functional>
#include <string>

#include <wx/dialog.h>

class wxListBox;
class DocumentRegistry;

// The layout: one sorted single-selection list filling the dialog.
class OpenedFilesDlg : public wxDialog {
public:
    OpenedFilesDlg(wxWindow* parent, const wxString& title, const wxSize& size);
    ~OpenedFilesDlg() override;

    wxListBox* FileList = nullptr;

protected:
    virtual void OnListDoubleClick(wxCommandEvent& event) { event.Skip(); }
};

class COpenedFilesDlg : public OpenedFilesDlg {
public:
    // Lists the path of every data set of `registry`; a double click hands
    // the chosen path to `switchToDocument` and ends the modal run.
    COpenedFilesDlg(wxWindow* parent, const DocumentRegistry& registry,
                    std::function<void(const std::string&)> switchToDocument);

protected:
    void OnListDoubleClick(wxCommandEvent& event) override;

private:
    std::function<void(const std::string&)> switchToDocument_;
};
