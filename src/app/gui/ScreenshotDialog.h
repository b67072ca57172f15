#pragma once
// Batch screenshots: the user lists ray and far-field files, picks a
// directory and an image type, turns the camera on the first file, and the
// view then loads every listed file and saves one image of each, all from
// that camera. The dialog only collects; the view loads and captures.
#include <wx/dialog.h>

class wxButton;
class wxDirPickerCtrl;
class wxListBox;
class wxRadioBox;

// The layout: controls and the six events, each passed on to a handler.
class CScreenshotsDlg : public wxDialog {
public:
    CScreenshotsDlg(wxWindow* parent, const wxString& title, const wxSize& size);
    ~CScreenshotsDlg() override;

    wxListBox* FileList = nullptr;
    wxButton* AddDirectoryButton = nullptr;
    wxButton* AddFilesButton = nullptr;
    wxDirPickerCtrl* DirectoryPicker = nullptr;
    wxRadioBox* ImageType = nullptr;
    wxButton* TakeButton = nullptr;

protected:
    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnListKeyDown(wxKeyEvent& event) { event.Skip(); }
    virtual void OnListDoubleClick(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSelectDirectory(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAddFiles(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTakeScreenshots(wxCommandEvent& event) { event.Skip(); }

private:
    void Connect(bool on);
};

class CScreenshotDialog : public CScreenshotsDlg {
public:
    explicit CScreenshotDialog(wxWindow* parent);

    // The paths listed now, in list order.
    std::vector<std::string> ListedFiles() const;
    // Adds paths as the two add buttons do (the first of an empty list is
    // loaded for orienting the camera).
    void AddPaths(const std::vector<std::string>& paths);

    void OnClose(wxCloseEvent& event) override;
    void OnListKeyDown(wxKeyEvent& event) override;
    void OnListDoubleClick(wxCommandEvent& event) override;
    void OnSelectDirectory(wxCommandEvent& event) override;
    void OnAddFiles(wxCommandEvent& event) override;
    void OnTakeScreenshots(wxCommandEvent& event) override;

private:
    void RemoveSelected();
    void EnableButtons(bool enable);
};
