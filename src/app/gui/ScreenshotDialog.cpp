/*
 * Implements the batch screenshot dialog. The base class builds the controls and binds the six
 * events to virtual handlers. The derived dialog fills the file list and loads the first added
 * file into the view for orienting the camera. On start, it hands the list, directory and image
 * format to the view, raises the running flag and hides. Closing clears the list, closes any shown
 * data set and sends F12 to the view.
 */
#include "app/gui/ScreenshotDialog.h"
#include "ui/gui/FileChooser.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include "view/BatchScreenshots.h"
#include "app/MainMenus.h"
#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "core/InputFile.h"
#include "rayfile/RayDetection.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "view/RenderLoop.h"
#include "view/gui/ViewFrame.h"

namespace {
// Null when there is no main window, so callers must handle null.
CViewFrame* View() { return MainFrame ? MainFrame->GetView() : nullptr; }
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
}  // namespace

CScreenshotsDlg::CScreenshotsDlg(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog") {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // wxLB_EXTENDED allows several entries to be selected with shift and control, which removal
    // relies on.
    FileList = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_EXTENDED | wxLB_HSCROLL,
                             wxDefaultValidator, "listBox");
    sizer->Add(FileList, 1, wxALL | wxEXPAND, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    AddDirectoryButton = new wxButton(this, wxID_ANY, _("Add directory"));
    row->Add(AddDirectoryButton, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    AddFilesButton = new wxButton(this, wxID_ANY, _("Add files"));
    row->Add(AddFilesButton, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    sizer->Add(row, 0, wxEXPAND, 5);
    DirectoryPicker = new wxDirPickerCtrl(this, wxID_ANY, _("Output directory for screenshots"),
                                          _("Select a output folder"), wxDefaultPosition, wxDefaultSize,
                                          wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST, wxDefaultValidator, "dirpicker");
    sizer->Add(DirectoryPicker, 0, wxEXPAND | wxALL, 5);
    const wxString choices[] = {"BMP", "PNG"};
    ImageType = new wxRadioBox(this, wxID_ANY, _("Image Type"), wxDefaultPosition, wxDefaultSize, 2, choices, 1,
                               wxRA_SPECIFY_ROWS, wxDefaultValidator, "radioBox");
    // Selection 0 is BMP and 1 is PNG; the chosen label text itself becomes the view's screenshot
    // format.
    ImageType->SetSelection(0);
    sizer->Add(ImageType, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    TakeButton = new wxButton(this, wxID_ANY, _("Take screenshots"));
    sizer->Add(TakeButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(sizer);
    Layout();
    Connect(true);
}

CScreenshotsDlg::~CScreenshotsDlg() { Connect(false); }

// One list of bindings serves both directions, so binding and unbinding cannot drift apart; the
// destructor passes false to undo what the constructor bound.
void CScreenshotsDlg::Connect(bool on) {
    auto link = [on](wxEvtHandler* source, const auto& type, auto method, CScreenshotsDlg* self) {
        if (on) source->Bind(type, method, self);
        else source->Unbind(type, method, self);
    };
    link(this, wxEVT_CLOSE_WINDOW, &CScreenshotsDlg::OnClose, this);
    link(FileList, wxEVT_KEY_DOWN, &CScreenshotsDlg::OnListKeyDown, this);
    link(FileList, wxEVT_LISTBOX_DCLICK, &CScreenshotsDlg::OnListDoubleClick, this);
    link(AddDirectoryButton, wxEVT_BUTTON, &CScreenshotsDlg::OnSelectDirectory, this);
    link(AddFilesButton, wxEVT_BUTTON, &CScreenshotsDlg::OnAddFiles, this);
    link(TakeButton, wxEVT_BUTTON, &CScreenshotsDlg::OnTakeScreenshots, this);
}

// ---- the dialog ------------------------------------------------------------------

CScreenshotDialog::CScreenshotDialog(wxWindow* parent)
    : CScreenshotsDlg(parent, _("Take screenshots"), wxSize(501, 350)) {}

std::vector<std::string> CScreenshotDialog::ListedFiles() const {
    std::vector<std::string> files;
    // The list is not sorted, so display order is insertion order minus removed entries.
    for (unsigned i = 0; i < FileList->GetCount(); ++i) files.push_back(Utf8(FileList->GetString(i)));
    return files;
}

void CScreenshotDialog::EnableButtons(bool enable) {
    AddFilesButton->Enable(enable);
    AddDirectoryButton->Enable(enable);
    TakeButton->Enable(enable);
}

void CScreenshotDialog::AddPaths(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    if (FileList->IsEmpty()) {
        // The first file is shown at once so that the user can turn the
        // camera on it before the batch starts.
        EnableButtons(false);
        CViewFrame* view = View();
        // A missing view is reported the same way as an unsupported file, and the path is still
        // appended below even when loading failed.
        if (!view || !view->LoadFile(paths.front(), RenderedRayBudget.load()))
            ShowError(Utf8(_("Failed to Load ") + wxString::FromUTF8(paths.front()) + _(". File type not supported.")));
        EnableButtons(true);
    }
    for (const std::string& path : paths) FileList->Append(wxString::FromUTF8(path));
}

void CScreenshotDialog::OnAddFiles(wxCommandEvent&) {
    std::vector<std::string> paths;
    for (const wxString& path : ChooseFilesToOpen(this, _(OpenFileMessage), _(OpenFileWildcard)))
        paths.push_back(Utf8(path));
    if (!paths.empty()) AddPaths(paths);
}

void CScreenshotDialog::OnSelectDirectory(wxCommandEvent&) {
    wxDirDialog dialog(this, _("Select a directory"), wxGetCwd(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST,
                       wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty()) return;
    // An empty result from the directory scan makes AddPaths return at once.
    AddPaths(CollectSupportedFiles(Utf8(dialog.GetPath())));
}

void CScreenshotDialog::RemoveSelected() {
    wxArrayInt selected;
    FileList->GetSelections(selected);
    std::vector<int> indices(selected.begin(), selected.end());
    // The list is rebuilt from the kept paths instead of deleting entries one at a time, so
    // selected indices never shift during removal.
    const std::vector<std::string> kept = WithoutEntries(ListedFiles(), indices);
    // Entries go; a file already loaded for orienting stays open.
    FileList->Clear();
    for (const std::string& path : kept) FileList->Append(wxString::FromUTF8(path));
}

void CScreenshotDialog::OnListKeyDown(wxKeyEvent& event) {
    // Other keys are passed on so that normal list navigation keeps working.
    if (event.GetKeyCode() == WXK_DELETE || event.GetKeyCode() == WXK_NUMPAD_DELETE) RemoveSelected();
    else event.Skip();
}

void CScreenshotDialog::OnListDoubleClick(wxCommandEvent&) { RemoveSelected(); }

void CScreenshotDialog::OnTakeScreenshots(wxCommandEvent&) {
    CViewFrame* view = View();
    const std::string directory = Utf8(DirectoryPicker->GetPath());
    // BatchStartRefusal gets the three preconditions and returns a message to show, or null when
    // the batch may start.
    if (const char* refusal = BatchStartRefusal(DirectoryExists(directory), FileList->IsEmpty(),
                                                view && view->CurrentDataSet)) {
        UserMessages().ShowMessage(Utf8(_(refusal)), "Information", MessageIcon::Information);
        return;
    }
    // The file shown for orienting is in the list and loads again in turn.
    view->CloseCurrentDataSet();
    ScreenshotDialogShown = false;
    // The view takes the paths before the list is cleared.
    view->ScreenshotFiles = ListedFiles();
    FileList->Clear();
    view->ScreenshotDirectory = directory;
    view->ScreenshotFormat = Utf8(ImageType->GetStringSelection());
    BatchScreenshotRunning = true;
    Hide();
    view->Invalidate();
}

// The close is neither vetoed nor skipped, so the window is only hidden, not destroyed, and the
// same dialog can be shown again.
void CScreenshotDialog::OnClose(wxCloseEvent&) {
    CViewFrame* view = View();
    if (view && view->CurrentDataSet) view->CloseCurrentDataSet();
    ScreenshotDialogShown = false;
    Hide();
    // UpdateUI re-evaluates the commands that were disabled when the dialog opened.
    if (MainFrame) MainFrame->UpdateUI();
    FileList->Clear();
    if (view) {
        // Back to the gallery when files remain there.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        // The view's own handler processes the synthetic F12 key event at once, as if the user had
        // pressed the key.
        key.m_keyCode = WXK_F12;
        key.SetEventObject(this);
        key.SetId(GetId());
        view->GetEventHandler()->ProcessEvent(key);
    }
}
