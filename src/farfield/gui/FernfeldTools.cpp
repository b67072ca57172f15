/*
 * A floating tool window for editing the far field on show, in two layers. CFernfeldTools builds
 * the groups of controls (rotation, rotation symmetry, mirror and symmetry planes, value read-out,
 * resolution, smoothing) and binds each control to a handler. CFernfeldToolsImp implements those
 * handlers against the host's current far field. Most edits follow one order: check for a data set
 * and a busy document, take a FarFieldEditGuard, Lock, show an overlay, run the operation,
 * release, Unlock. Unlock ends in UpdateInfo, which rebuilds the read-outs and step lists from the
 * document. The mirror and symmetry pick mode lives in the document; the check groups mirror it.
 */
#include "farfield/gui/FernfeldTools.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "core/FieldText.h"
#include "core/UserInterface.h"
#include "farfield/FarFieldEdit.h"
#include "farfield/FarFieldTools.h"
#include "farfield/LdtFile.h"
#include "ui/gui/ToolWindow.h"
#include "ui/gui/Validators.h"

namespace {
// The margin around every control and group, in pixels.
constexpr int kBorder = 5;
// The spin buttons only report a click; a wide range keeps either end from
// swallowing one.
constexpr int kSpinRange = 1000000;

// Every text passed to or taken from the non-GUI helpers is UTF-8; these two convert at that
// boundary.
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

wxStaticText* NewLabel(wxWindow* parent, const wxString& text) {
    auto* label = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // A width of -1 keeps the label on one line.
    label->Wrap(-1);
    return label;
}

wxTextCtrl* NewText(wxWindow* parent, const wxString& value, int minimumWidth) {
    auto* text = new wxTextCtrl(parent, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                "text");
    // At least the given width, and wide enough for an angle with its
    // decimal (GTK's entries take more room around the text).
    const int angleWidth = text->GetSizeFromTextSize(text->GetTextExtent("000.0")).x;
    // For example, a minimum of 50 is kept only when it is wider than the measured "000.0" entry.
    text->SetMinSize(wxSize(std::max(minimumWidth, angleWidth), -1));
    return text;
}

// The mirror and symmetry buttons are built disabled; their check box enables them.
wxButton* NewButton(wxWindow* parent, const wxString& label, bool enabled = true) {
    auto* button = new wxButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                "button");
    button->Enable(enabled);
    return button;
}

wxCheckBox* NewCheck(wxWindow* parent, const wxString& label) {
    return new wxCheckBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
}

wxSpinButton* NewSpin(wxWindow* parent, long style) {
    auto* spin = new wxSpinButton(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, "wxSpinButton");
    // At least 20 wide; GTK's own buttons need more and must get it.
    spin->SetMinSize(wxSize(std::max(20, spin->GetBestSize().x), -1));
    // Starting at 0 in a range of plus or minus a million leaves a million clicks in either
    // direction before the button stops reporting.
    spin->SetRange(-kSpinRange, kSpinRange);
    spin->SetValue(0);
    return spin;
}

wxChoice* NewChoice(wxWindow* parent, const std::initializer_list<const char*>& items, const char* selected) {
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                                "choice");
    for (const char* item : items) choice->Append(item);
    // The selected string must be one of the items; otherwise nothing is selected.
    choice->SetStringSelection(selected);
    return choice;
}

wxSpinCtrl* NewIterations(wxWindow* parent, int value) {
    // An iteration count from 1 to 60, given both as text and as value.
    return new wxSpinCtrl(parent, wxID_ANY, wxString::Format("%d", value), wxDefaultPosition, wxDefaultSize,
                          wxSP_ARROW_KEYS, 1, 60, value, "wxSpinCtrl");
}

wxStaticBoxSizer* NewGroup(wxWindow* parent, const wxString& label, int orientation) {
    // A group's controls are created with this static box as their parent, as the constructor
    // below does.
    auto* box = new wxStaticBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    return new wxStaticBoxSizer(box, orientation);
}

void AddAll(wxSizer* sizer, std::initializer_list<wxWindow*> controls) {
    // Each control is placed in the row without stretching, centred vertically, with the common
    // margin.
    for (wxWindow* control : controls) sizer->Add(control, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
}

// Rebuilds a step list from the helper's result and selects its first item. Because UpdateInfo
// calls this each time, any earlier selection is replaced; an empty list leaves nothing selected.
void Fill(wxChoice* choice, const StepChoice& steps) {
    choice->Clear();
    for (const std::string& item : steps.items) choice->Append(FromUtf8(item));
    if (!steps.items.empty()) choice->SetSelection(0);
    choice->Enable(steps.enabled);
}
}  // namespace

// ---- layout -----------------------------------------------------------------------

CFernfeldTools::CFernfeldTools(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxMiniFrame(parent, wxID_ANY, title, wxDefaultPosition, size,
                  wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxFRAME_FLOAT_ON_PARENT | wxTAB_TRAVERSAL, "frame") {
    ShowWithoutWaitingForFrameExtents(this);
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVEBORDER));
    auto* column = new wxBoxSizer(wxVERTICAL);

    // Three angle fields in one row with the Rotate button below them; the fields start at 0.0.
    wxStaticBoxSizer* rotation = NewGroup(this, _("Rotation"), wxVERTICAL);
    wxWindow* box = rotation->GetStaticBox();
    auto* angles = new wxBoxSizer(wxHORIZONTAL);
    XLabel = NewLabel(box, _("X axis ="));
    XAngle = NewText(box, "0.0", 50);
    YLabel = NewLabel(box, _("Y axis ="));
    YAngle = NewText(box, "0.0", 50);
    ZLabel = NewLabel(box, _("Z axis ="));
    ZAngle = NewText(box, "0.0", 50);
    AddAll(angles, {XLabel, XAngle, YLabel, YAngle, ZLabel, ZAngle});
    rotation->Add(angles, 0, wxEXPAND, 0);
    RotateButton = NewButton(box, _("Rotate"));
    rotation->Add(RotateButton, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
    column->Add(rotation, 0, wxALL | wxEXPAND, kBorder);

    wxStaticBoxSizer* rotationSymmetry = NewGroup(this, _("Rotation symmetry"), wxVERTICAL);
    RotationSymmetryButton = NewButton(rotationSymmetry->GetStaticBox(), _("Make rotation symmetry"));
    rotationSymmetry->Add(RotationSymmetryButton, 0, wxALL | wxEXPAND, kBorder);
    column->Add(rotationSymmetry, 0, wxALL | wxEXPAND, kBorder);

    // The check box comes first; the previous, next and find buttons follow it, disabled.
    wxStaticBoxSizer* mirror = NewGroup(this, _("Mirror against plane"), wxHORIZONTAL);
    box = mirror->GetStaticBox();
    MirrorCheck = NewCheck(box, wxEmptyString);
    MirrorPrevious = NewButton(box, "<", false);
    MirrorNext = NewButton(box, ">", false);
    MirrorFind = NewButton(box, _("Find"), false);
    AddAll(mirror, {MirrorCheck, MirrorPrevious, MirrorNext, MirrorFind});
    column->Add(mirror, 0, wxALL | wxEXPAND, kBorder);

    // The same layout as the mirror group, with an extra Symmetry button that applies the
    // symmetry.
    wxStaticBoxSizer* symmetry = NewGroup(this, _("Symmetry against plane"), wxHORIZONTAL);
    box = symmetry->GetStaticBox();
    SymmetryCheck = NewCheck(box, wxEmptyString);
    SymmetryPrevious = NewButton(box, "<", false);
    SymmetryNext = NewButton(box, ">", false);
    SymmetryFind = NewButton(box, _("Find"), false);
    SymmetrizeButton = NewButton(box, _("Symmetry"), false);
    AddAll(symmetry, {SymmetryCheck, SymmetryPrevious, SymmetryNext, SymmetryFind, SymmetrizeButton});
    column->Add(symmetry, 0, wxALL | wxEXPAND, kBorder);

    wxStaticBoxSizer* value = NewGroup(this, _("Get value"), wxVERTICAL);
    box = value->GetStaticBox();
    // Red label whose text UpdateInfo replaces with the document's global maximum.
    GlobalMaximumText = NewLabel(box, _("Global maximum"));
    GlobalMaximumText->SetForegroundColour(wxColour(255, 0, 0));
    value->Add(GlobalMaximumText, 0, wxALL, kBorder);
    auto* maximumButtons = new wxBoxSizer(wxHORIZONTAL);
    ShowMaximumButton = NewButton(box, _("Show global maximum"));
    MaximumToZButton = NewButton(box, _("Rotate global maximum in +Z"));
    AddAll(maximumButtons, {ShowMaximumButton, MaximumToZButton});
    value->Add(maximumButtons, 0, wxEXPAND, 0);
    auto* direction = new wxBoxSizer(wxHORIZONTAL);
    PhiLabel = NewLabel(box, _("Phi"));
    // Phi starts at 0.0 and theta at 90.0; UpdateInfo reads these fields for the intensity
    // read-out.
    PhiText = NewText(box, "0.0", 40);
    PhiSpin = NewSpin(box, 0);
    ThetaLabel = NewLabel(box, _("Theta"));
    ThetaText = NewText(box, "90.0", 40);
    ThetaSpin = NewSpin(box, wxSP_VERTICAL);
    ValueText = NewLabel(box, _("Value :="));
    AddAll(direction, {PhiLabel, PhiText, PhiSpin, ThetaLabel, ThetaText, ThetaSpin, ValueText});
    value->Add(direction, 0, wxEXPAND, 0);
    PlaneMaximumText = NewLabel(box, _("Maximum in PHI[] := (THETA[])"));
    value->Add(PlaneMaximumText, 0, wxALL, kBorder);
    column->Add(value, 0, wxALL | wxEXPAND, kBorder);

    wxStaticBoxSizer* resolution = NewGroup(this, _("Change resolution"), wxHORIZONTAL);
    box = resolution->GetStaticBox();
    PhiStepLabel = NewLabel(box, _("Phi"));
    // These initial lists last only until the first UpdateInfo with a far field shown, when Fill
    // replaces them.
    PhiStepChoice = NewChoice(box, {"1", "2", "2.5", "5", "10", "15", "20", "30", "45", "60", "90"}, "5");
    ThetaStepLabel = NewLabel(box, _("Theta"));
    ThetaStepChoice = NewChoice(box, {"1", "2", "2.5", "5", "10", "15"}, "5");
    UpdateButton = NewButton(box, _("Update"));
    AddAll(resolution, {PhiStepLabel, PhiStepChoice, ThetaStepLabel, ThetaStepChoice, UpdateButton});
    column->Add(resolution, 0, wxALL | wxEXPAND, kBorder);

    wxStaticBoxSizer* smooth = NewGroup(this, _("Smooth tools"), wxVERTICAL);
    box = smooth->GetStaticBox();
    ShowSmoothCheck = NewCheck(box, _("Show"));
    smooth->Add(ShowSmoothCheck, 0, wxALL, kBorder);
    auto* parameters = new wxBoxSizer(wxHORIZONTAL);
    // Three rows of label and control: the threshold text with its slider, and each iteration
    // label with its spin control.
    auto* grid = new wxFlexGridSizer(3, 2, 0, 0);
    ThresholdText = NewLabel(box, "T := 0.00");
    // Threshold positions 0 to 99; ThresholdLabel turns the position into the label's text.
    ThresholdSlider = new wxSlider(box, wxID_ANY, 0, 0, 99, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL,
                                   wxDefaultValidator, "slider");
    NormalIterationsLabel = NewLabel(box, _("Smoothing iterations"));
    NormalIterations = NewIterations(box, 10);
    VertexIterationsLabel = NewLabel(box, _("Vertex moving iterations"));
    VertexIterations = NewIterations(box, 5);
    for (wxWindow* control :
         {(wxWindow*)ThresholdText, (wxWindow*)ThresholdSlider, (wxWindow*)NormalIterationsLabel,
          (wxWindow*)NormalIterations, (wxWindow*)VertexIterationsLabel, (wxWindow*)VertexIterations})
        grid->Add(control, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
    parameters->Add(grid, 0, 0, 0);
    auto* edges = new wxBoxSizer(wxVERTICAL);
    EdgesLabel = NewLabel(box, _("Preserved edges"));
    edges->Add(EdgesLabel, 0, wxALL, kBorder);
    // Painted by OnPanelPaint; at least 60 by 60 and stretched to the rest of the row.
    EdgesPanel = new wxPanel(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    EdgesPanel->SetBackgroundColour(wxColour(192, 192, 192));
    EdgesPanel->SetMinSize(wxSize(60, 60));
    edges->Add(EdgesPanel, 1, wxALL | wxEXPAND, kBorder);
    parameters->Add(edges, 1, wxEXPAND, 0);
    smooth->Add(parameters, 1, wxEXPAND, 0);
    SmoothButton = NewButton(box, _("Smooth"));
    smooth->Add(SmoothButton, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
    column->Add(smooth, 0, wxALL | wxEXPAND, kBorder);

    SetSizer(column);
    Layout();
    // Must follow the creation of every control, since binding dereferences each control pointer.
    BindEvents(true);
}

CFernfeldTools::~CFernfeldTools() { BindEvents(false); }

// One list serves both binding and unbinding, so the constructor and destructor always work on the
// same pairs.
void CFernfeldTools::BindEvents(bool bind) {
    // Every control's event comes to the frame's handlers.
    auto on = [bind](wxWindow* control, const auto& type, auto handler, CFernfeldTools* sink) {
        if (bind) control->Bind(type, handler, sink);
        else control->Unbind(type, handler, sink);
    };
    on(this, wxEVT_CLOSE_WINDOW, &CFernfeldTools::OnClose, this);
    on(RotateButton, wxEVT_BUTTON, &CFernfeldTools::OnRotate, this);
    on(RotationSymmetryButton, wxEVT_BUTTON, &CFernfeldTools::OnRotationSymmetry, this);
    on(MirrorCheck, wxEVT_CHECKBOX, &CFernfeldTools::OnMirrorCheck, this);
    on(MirrorPrevious, wxEVT_BUTTON, &CFernfeldTools::OnPreviousPlane, this);
    on(MirrorNext, wxEVT_BUTTON, &CFernfeldTools::OnNextPlane, this);
    on(MirrorFind, wxEVT_BUTTON, &CFernfeldTools::OnFindSymmetryPlane, this);
    on(SymmetryCheck, wxEVT_CHECKBOX, &CFernfeldTools::OnSymmetryCheck, this);
    // The mirror and symmetry groups share their previous, next and find handlers; the handlers
    // act on the document's state, not on which button was pressed.
    on(SymmetryPrevious, wxEVT_BUTTON, &CFernfeldTools::OnPreviousPlane, this);
    on(SymmetryNext, wxEVT_BUTTON, &CFernfeldTools::OnNextPlane, this);
    on(SymmetryFind, wxEVT_BUTTON, &CFernfeldTools::OnFindSymmetryPlane, this);
    on(SymmetrizeButton, wxEVT_BUTTON, &CFernfeldTools::OnSymmetrize, this);
    on(ShowMaximumButton, wxEVT_BUTTON, &CFernfeldTools::OnShowGlobalMaximum, this);
    on(MaximumToZButton, wxEVT_BUTTON, &CFernfeldTools::OnRotateMaximumToZ, this);
    on(PhiText, wxEVT_TEXT, &CFernfeldTools::OnPhiText, this);
    on(PhiSpin, wxEVT_SPIN_DOWN, &CFernfeldTools::OnPhiSpinDown, this);
    on(PhiSpin, wxEVT_SPIN_UP, &CFernfeldTools::OnPhiSpinUp, this);
    on(ThetaText, wxEVT_TEXT, &CFernfeldTools::OnThetaText, this);
    on(ThetaSpin, wxEVT_SPIN_DOWN, &CFernfeldTools::OnThetaSpinDown, this);
    on(ThetaSpin, wxEVT_SPIN_UP, &CFernfeldTools::OnThetaSpinUp, this);
    on(UpdateButton, wxEVT_BUTTON, &CFernfeldTools::OnChangeResolution, this);
    on(ShowSmoothCheck, wxEVT_CHECKBOX, &CFernfeldTools::OnSmoothCheck, this);
    // Bound to both the release and the drag events, so the label and the edge panel follow the
    // thumb while it moves.
    on(ThresholdSlider, wxEVT_SCROLL_CHANGED, &CFernfeldTools::OnThresholdSlider, this);
    on(ThresholdSlider, wxEVT_SCROLL_THUMBTRACK, &CFernfeldTools::OnThresholdSlider, this);
    on(EdgesPanel, wxEVT_ERASE_BACKGROUND, &CFernfeldTools::OnPanelEraseBackground, this);
    on(EdgesPanel, wxEVT_PAINT, &CFernfeldTools::OnPanelPaint, this);
    on(SmoothButton, wxEVT_BUTTON, &CFernfeldTools::OnSmooth, this);
}

void CFernfeldTools::OnPhiSpinDown(wxSpinEvent& event) { event.Skip(); }
void CFernfeldTools::OnPhiSpinUp(wxSpinEvent& event) { event.Skip(); }
void CFernfeldTools::OnThetaSpinDown(wxSpinEvent& event) { event.Skip(); }
void CFernfeldTools::OnThetaSpinUp(wxSpinEvent& event) { event.Skip(); }

// ---- behaviour --------------------------------------------------------------------

CFernfeldToolsImp::CFernfeldToolsImp(wxWindow* parent, IFarFieldToolsHost& host)
    : CFernfeldTools(parent, _("Far-field tools"), wxSize(375, 642)), host_(host) {
    // Float validators on the three rotation angles and the phi and theta fields.
    for (wxTextCtrl* text : {XAngle, YAngle, ZAngle, PhiText, ThetaText}) text->SetValidator(GetFloatValidator());
    // The window starts without the smoothing controls; ShowSmoothingTools refits its height.
    ShowSmoothingTools(false);
    Move(5, 84);
}

// Null unless a data set is current, it shows a far field, and that far field is an LDTFile that
// has its info. The dereferences of GetInfo below rest on this check.
LDTFile* CFernfeldToolsImp::ShownFarField() const {
    if (!host_.HasCurrentDataSet() || !host_.CurrentShowsFarField()) return nullptr;
    auto* document = dynamic_cast<LDTFile*>(host_.CurrentFarField());
    return document && document->GetInfo() ? document : nullptr;
}

// Focuses the main window, disables all commands and hides this window while an edit runs.
void CFernfeldToolsImp::Lock() {
    host_.FocusMainWindow();
    host_.DisableAllCommands();
    Hide();
}

// Clears the overlay and restores the commands, then refreshes the read-outs from the edited
// document.
void CFernfeldToolsImp::Unlock() {
    host_.ShowOverlay("", false);
    // The commands come back, and with them this window when the user had
    // it open.
    host_.UpdateCommands();
    UpdateInfo();
}

void CFernfeldToolsImp::UpdateInfo() {
    LDTFile* document = ShownFarField();
    if (!document) return;
    double cAngle = 0, gamma = 0;
    // Returns the maximum and writes its C angle and gamma into the two outputs.
    const float maximum = document->GetMaximum(cAngle, gamma);
    GlobalMaximumText->SetLabel(FromUtf8(GlobalMaximumLabel(maximum, cAngle, gamma)));
    const float phi = ReadFieldFloat(Utf8(PhiText->GetValue()));
    const float theta = ReadFieldFloat(Utf8(ThetaText->GetValue()));
    float planeMaximum = 0, gammaOfMaximum = 0;
    // The intensity in the phi and theta direction; also writes the maximum in that plane and the
    // gamma where it lies.
    const float value = document->RayCastIntensity(phi, theta, &planeMaximum, &gammaOfMaximum);
    ValueText->SetLabel(FromUtf8(ValueLabel(value)));
    PlaneMaximumText->SetLabel(FromUtf8(PlaneMaximumLabel(phi, planeMaximum, gammaOfMaximum)));
    // Read-outs longer than the window was made for widen it.
    GrowToFit(this);

    // The document's pick mode may have ended without this window (a mirror
    // ends it), or belong to another far field made current.
    EnableMirrorGroup(document->pickMode == 1);
    EnableSymmetryGroup(document->pickMode == 2);

    const TLdtInfo& info = *document->GetInfo();
    // The step lists and the Update button depend on the document's current steps, Dc and Dg.
    const ResolutionChoices choices = ComputeResolutionChoices(info.Dc, info.Dg);
    Fill(PhiStepChoice, choices.phi);
    Fill(ThetaStepChoice, choices.theta);
    UpdateButton->Enable(choices.updateEnabled);
}

// Clears both check groups even without a data set, then the pick and mirror modes of the current
// far field.
void CFernfeldToolsImp::ResetPickModes() {
    EnableMirrorGroup(false);
    EnableSymmetryGroup(false);
    if (!host_.HasCurrentDataSet()) return;
    if (IFernInterface* document = host_.CurrentFarField()) {
        document->pickMode = 0;
        document->mirrorMode = 0;
    }
}

void CFernfeldToolsImp::EnableMirrorGroup(bool on) {
    MirrorCheck->SetValue(on);
    for (wxButton* button : {MirrorPrevious, MirrorNext, MirrorFind}) button->Enable(on);
}

void CFernfeldToolsImp::EnableSymmetryGroup(bool on) {
    SymmetryCheck->SetValue(on);
    for (wxButton* button : {SymmetryPrevious, SymmetryNext, SymmetryFind, SymmetrizeButton}) button->Enable(on);
}

void CFernfeldToolsImp::OnClose(wxCloseEvent&) {
    Hide();
    if (Closed) Closed();
}

// The angles are checked before any guard or lock, so a bad entry only shows an error. A rotation
// of nothing returns without an edit.
void CFernfeldToolsImp::OnRotate(wxCommandEvent&) {
    if (!host_.HasCurrentDataSet() || host_.IsDocumentBusy()) return;
    const auto angles = ReadRotationAngles(Utf8(XAngle->GetValue()), Utf8(YAngle->GetValue()),
                                           Utf8(ZAngle->GetValue()));
    if (!angles) {
        ShowError(Utf8(wxGetTranslation(RotationAnglesInvalidText)));
        return;
    }
    if (IsNoRotation(angles->x, angles->y, angles->z)) return;
    FarFieldEditGuard edit;
    if (!edit) return;
    Lock();
    host_.ShowOverlay(Utf8(_("Rotating")), true);
    // The far field is looked up after Lock; if none is shown, nothing rotates, but the window is
    // still unlocked.
    if (LDTFile* document = ShownFarField()) document->Rotate(angles->x, angles->y, angles->z);
    // ChangeValue resets the fields without raising their text event.
    for (wxTextCtrl* text : {XAngle, YAngle, ZAngle}) text->ChangeValue("0.0");
    edit.Release();
    Unlock();
}

void CFernfeldToolsImp::OnRotateMaximumToZ(wxCommandEvent&) {
    if (!host_.HasCurrentDataSet() || host_.IsDocumentBusy()) return;
    FarFieldEditGuard edit;
    if (!edit) return;
    Lock();
    host_.ShowOverlay(Utf8(_("Rotating")), false);
    if (LDTFile* document = ShownFarField()) document->OrientToMaximum();
    edit.Release();
    Unlock();
}

void CFernfeldToolsImp::OnChangeResolution(wxCommandEvent&) {
    if (!host_.HasCurrentDataSet() || host_.IsDocumentBusy()) return;
    // Parses both selected step strings; the result is empty when there is nothing to change to.
    const auto steps = ChosenResolutionSteps(Utf8(PhiStepChoice->GetStringSelection()),
                                             Utf8(ThetaStepChoice->GetStringSelection()));
    // Without two steps "Update" is disabled: nothing to change to.
    if (!steps) return;
    FarFieldEditGuard edit;
    if (!edit) return;
    Lock();
    host_.ShowOverlay(Utf8(_("Resampling")), true);
    if (LDTFile* document = ShownFarField()) document->ChangeResolution(steps->dC, steps->dG);
    edit.Release();
    Unlock();
}

void CFernfeldToolsImp::OnSmooth(wxCommandEvent&) {
    if (!host_.HasCurrentDataSet() || host_.IsDocumentBusy()) return;
    // Turns the slider position and the two iteration counts into smoothing parameters, or nothing
    // when they are not valid.
    const auto parameters = ReadSmoothingParameters(ThresholdSlider->GetValue(), NormalIterations->GetValue(),
                                                    VertexIterations->GetValue());
    if (!parameters) {
        ShowError(Utf8(wxGetTranslation(SmoothingParametersInvalidText)));
        return;
    }
    FarFieldEditGuard edit;
    if (!edit) return;
    Lock();
    host_.ShowOverlay(Utf8(_("Smoothing")), false);
    if (LDTFile* document = ShownFarField())
        document->Smooth(parameters->threshold, parameters->normalIterations, parameters->vertexIterations);
    edit.Release();
    Unlock();
}

// For edits defined on IFernInterface rather than LDTFile. Close raises the window's close event,
// which hides it and calls Closed. Afterwards only the overlay and commands are restored; there is
// no UpdateInfo here.
void CFernfeldToolsImp::RunClosingEdit(const std::function<void(IFernInterface&)>& operation) {
    if (!host_.HasCurrentDataSet() || !host_.CurrentFarField() || host_.IsDocumentBusy()) return;
    FarFieldEditGuard edit;
    if (!edit) return;
    host_.FocusMainWindow();
    // The window stays closed afterwards, as after its close box.
    Close();
    host_.ShowOverlay(Utf8(_("Processing...")), false);
    // The current far field is asked for again after the window has closed.
    if (IFernInterface* document = host_.CurrentFarField()) operation(*document);
    edit.Release();
    host_.ShowOverlay("", false);
    host_.UpdateCommands();
}

void CFernfeldToolsImp::OnRotationSymmetry(wxCommandEvent&) {
    RunClosingEdit([](IFernInterface& document) { document.MakeRotationallySymmetric(); });
}

void CFernfeldToolsImp::OnSymmetrize(wxCommandEvent&) {
    RunClosingEdit([this](IFernInterface& document) {
        document.SymmetrizeAboutPlane();
        // Runs inside the edit and unchecks only the symmetry controls.
        EnableSymmetryGroup(false);
    });
}

// For example, checking mirror gives mode 1: the mirror group is enabled, the symmetry group is
// cleared, and the document gets pickMode 1 and mirrorMode 1. Unchecking sets both modes back to
// 0.
void CFernfeldToolsImp::ChoosePickMode(int32_t mode, bool on) {
    // At most one group is checked: checking one clears the other.
    EnableMirrorGroup(on && mode == 1);
    EnableSymmetryGroup(on && mode == 2);
    if (!host_.HasCurrentDataSet()) return;
    if (IFernInterface* document = host_.CurrentFarField()) {
        document->pickMode = on ? mode : 0;
        document->mirrorMode = on ? 1 : 0;
    }
}

void CFernfeldToolsImp::OnMirrorCheck(wxCommandEvent&) { ChoosePickMode(1, MirrorCheck->GetValue()); }
void CFernfeldToolsImp::OnSymmetryCheck(wxCommandEvent&) { ChoosePickMode(2, SymmetryCheck->GetValue()); }

// StepCuttingPlane gives the neighbouring index and its angle from the C angles and Mc, or
// nothing; only the document's cutting plane moves, and no redraw is asked for here.
void CFernfeldToolsImp::StepPlane(bool next) {
    LDTFile* document = ShownFarField();
    if (!document) return;
    const TLdtInfo& info = *document->GetInfo();
    if (const auto step = StepCuttingPlane(document->cuttingPlaneIndex, info.cAngles, info.Mc, next)) {
        document->cuttingPlaneIndex = step->index;
        document->cuttingPlaneAngle = step->angle;
    }
}

void CFernfeldToolsImp::OnPreviousPlane(wxCommandEvent&) { StepPlane(false); }
void CFernfeldToolsImp::OnNextPlane(wxCommandEvent&) { StepPlane(true); }

// Unlike the other edits, this one neither locks nor hides the window.
void CFernfeldToolsImp::OnFindSymmetryPlane(wxCommandEvent&) {
    if (!host_.HasCurrentDataSet() || host_.IsDocumentBusy()) return;
    FarFieldEditGuard edit;
    if (!edit) return;
    // Both Find buttons are disabled during the search and then restored to their saved states, so
    // only the checked group's Find comes back.
    const bool mirrorFind = MirrorFind->IsEnabled(), symmetryFind = SymmetryFind->IsEnabled();
    MirrorFind->Disable();
    SymmetryFind->Disable();
    FarFieldEditYield();
    if (IFernInterface* document = host_.CurrentFarField()) document->FindSymmetryPlane();
    MirrorFind->Enable(mirrorFind);
    SymmetryFind->Enable(symmetryFind);
    FarFieldEditYield();
}

// Only turns the camera toward the global maximum, so the document is read without an edit guard.
void CFernfeldToolsImp::OnShowGlobalMaximum(wxCommandEvent&) {
    if (!host_.HasCurrentDataSet()) return;
    const IFernInterface* document = host_.CurrentFarField();
    if (!document) return;
    double cAngle = 0, gamma = 0;
    document->GetMaximum(cAngle, gamma);
    // The camera rotation comes from the maximum's C angle and gamma.
    const Quaternion q = MaximumViewRotation(float(cAngle), float(gamma));
    host_.SetCameraRotation(q.x, q.y, q.z, q.w);
}

void CFernfeldToolsImp::OnPhiText(wxCommandEvent&) {
    const double phi = ReadFieldDouble(Utf8(PhiText->GetValue()));
    // Setting the text raises this handler again, with a valid angle.
    if (const auto corrected = PhiFieldCorrection(phi)) PhiText->SetValue(FromUtf8(*corrected));
    UpdateInfo();
    // The read-out labels may have changed length.
    Layout();
}

void CFernfeldToolsImp::OnThetaText(wxCommandEvent&) {
    const double theta = ReadFieldDouble(Utf8(ThetaText->GetValue()));
    // Corrected in the same way as phi; setting the text raises this handler again.
    if (const auto corrected = ThetaFieldCorrection(theta)) ThetaText->SetValue(FromUtf8(*corrected));
    UpdateInfo();
    Layout();
}

// SetValue, unlike ChangeValue, raises the text event, so OnPhiText or OnThetaText follows.
void CFernfeldToolsImp::SpinAngle(wxTextCtrl* text, bool up) {
    // The text-changed handler then corrects the angle and reads out again.
    text->SetValue(FromUtf8(SpinAngleText(Utf8(text->GetValue()), up)));
}

// These are the handlers that step the angle; the layout class's own spin handlers only pass the
// event on.
void CFernfeldToolsImp::OnPhiSpinDown(wxSpinEvent&) { SpinAngle(PhiText, false); }
void CFernfeldToolsImp::OnPhiSpinUp(wxSpinEvent&) { SpinAngle(PhiText, true); }
void CFernfeldToolsImp::OnThetaSpinDown(wxSpinEvent&) { SpinAngle(ThetaText, false); }
void CFernfeldToolsImp::OnThetaSpinUp(wxSpinEvent&) { SpinAngle(ThetaText, true); }

void CFernfeldToolsImp::ShowSmoothingTools(bool show) {
    // The Show check box itself stays visible, so the tools can be shown again.
    for (wxWindow* control :
         {(wxWindow*)ThresholdText, (wxWindow*)ThresholdSlider, (wxWindow*)NormalIterationsLabel,
          (wxWindow*)NormalIterations, (wxWindow*)VertexIterationsLabel, (wxWindow*)VertexIterations,
          (wxWindow*)SmoothButton, (wxWindow*)EdgesPanel, (wxWindow*)EdgesLabel})
        control->Show(show);
    // The window takes the height of what it shows.
    Fit();
    Layout();
}

void CFernfeldToolsImp::OnSmoothCheck(wxCommandEvent&) { ShowSmoothingTools(ShowSmoothCheck->GetValue()); }

void CFernfeldToolsImp::OnThresholdSlider(wxScrollEvent&) {
    ThresholdText->SetLabel(FromUtf8(ThresholdLabel(ThresholdSlider->GetValue())));
    // Repaints the edge panel for the new threshold and erases its background first.
    EdgesPanel->Refresh(true);
    Layout();
}

void CFernfeldToolsImp::OnPanelPaint(wxPaintEvent&) {
    // A paint handler must draw through a wxPaintDC on the panel.
    wxPaintDC dc(EdgesPanel);
    const wxSize size = EdgesPanel->GetClientSize();
    dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID));
    // Black lines, 2 px wide, computed from the panel's client size and the slider position.
    for (const PanelLine& line : ThresholdPanelLines(size.x, size.y, ThresholdSlider->GetValue()))
        dc.DrawLine(line.x0, line.y0, line.x1, line.y1);
}
