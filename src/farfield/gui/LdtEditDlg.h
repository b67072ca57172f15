#pragma once
// "Eulumdat information": the EULUMDAT header of the current far field,
// read-only or editable with its save paths.
#include <wx/dialog.h>

#include <array>

#include "farfield/LdtEdit.h"

class IFarFieldDialogHost;
class IFernInterface;
class wxAuiNotebook;
class wxButton;
class wxChoice;
class wxFlexGridSizer;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

// The layout: two pages, "Main info" and "Sets of lamps", and the save
// button. Its handlers only pass the event on.
class CLdtEdit : public wxDialog {
public:
    CLdtEdit(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxString::FromUTF8(LdtEditTitle),
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(525, 600),
             long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~CLdtEdit() override;

    wxAuiNotebook* Notebook = nullptr;
    // "Main info"
    wxTextCtrl* CompanyText = nullptr;
    wxTextCtrl* TypeText = nullptr;
    wxTextCtrl* SymmetryText = nullptr;
    wxTextCtrl* CPlaneCountText = nullptr;
    wxTextCtrl* CStepText = nullptr;
    wxTextCtrl* GammaCountText = nullptr;
    wxTextCtrl* GammaStepText = nullptr;
    wxTextCtrl* ReportNumberText = nullptr;
    wxTextCtrl* LuminaireNameText = nullptr;
    wxTextCtrl* DateUserText = nullptr;
    std::array<wxTextCtrl*, 9> DimensionTexts{};  // lines 13 to 21
    wxTextCtrl* DffText = nullptr;
    wxToggleButton* LorlToggle = nullptr;
    wxTextCtrl* LorlText = nullptr;
    // "Sets of lamps"
    wxStaticText* LampSetCountLabel = nullptr;
    wxChoice* LampSetChoice = nullptr;
    wxStaticBoxSizer* LampGroup = nullptr;
    wxTextCtrl* LampCountText = nullptr;
    wxTextCtrl* LampTypeText = nullptr;
    wxStaticText* SetFluxLabel = nullptr;
    wxTextCtrl* SetFluxText = nullptr;
    wxStaticText* OneLampFluxLabel = nullptr;
    wxTextCtrl* OneLampFluxText = nullptr;
    wxStaticText* CatalogFluxLabel = nullptr;
    wxTextCtrl* CatalogFluxText = nullptr;
    wxStaticText* LuminaireFluxLabel = nullptr;
    wxTextCtrl* LuminaireFluxText = nullptr;
    wxTextCtrl* ColourTemperatureText = nullptr;
    wxTextCtrl* ColourRenderingText = nullptr;
    wxTextCtrl* WattageText = nullptr;
    wxButton* ApplyButton = nullptr;
    wxButton* SaveButton = nullptr;

protected:
    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnToggleLorl(wxCommandEvent& event) { event.Skip(); }
    virtual void OnLampSetSelected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnApplyChanges(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSaveAndClose(wxCommandEvent& event) { event.Skip(); }

private:
    void OnCloseSlot(wxCloseEvent& event) { OnClose(event); }
    void OnToggleLorlSlot(wxCommandEvent& event) { OnToggleLorl(event); }
    void OnLampSetSelectedSlot(wxCommandEvent& event) { OnLampSetSelected(event); }
    void OnApplyChangesSlot(wxCommandEvent& event) { OnApplyChanges(event); }
    void OnSaveAndCloseSlot(wxCommandEvent& event) { OnSaveAndClose(event); }
};

// The dialog over the current far field. Read-only it only shows; editable,
// "Apply changes" writes the lamp-set page into the selected set and "Save
// changes and close current file" writes the header, saves the far field as
// EULUMDAT and closes the document. Every step asks the host for the far
// field anew.
class CLdtEditDlg : public CLdtEdit {
public:
    CLdtEditDlg(wxWindow* parent, IFarFieldDialogHost& host, bool readOnly);

    // Marks the five fields that must be filled in before saving.
    void MarkRequiredFields();

    bool ReadOnly = false;
    bool RequiredFieldsMarked = false;
    // "Apply changes" changed the far field since the last save.
    bool Modified = false;
    // A save path wrote the file and closed the document.
    bool DocumentClosed = false;

    void OnClose(wxCloseEvent& event) override;
    void OnToggleLorl(wxCommandEvent& event) override;
    void OnLampSetSelected(wxCommandEvent& event) override;
    void OnApplyChanges(wxCommandEvent& event) override;
    void OnSaveAndClose(wxCommandEvent& event) override;

private:
    void Fill(IFernInterface* far);
    void ShowLampSet(int index);
    // The save steps: checks, the save dialog, the header, the file, the
    // document closed. False when a step stopped (the reason shown).
    bool SaveAndCloseDocument();
    void Finish();

    IFarFieldDialogHost& host_;
};
