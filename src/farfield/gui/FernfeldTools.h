#pragma once
// The far-field tools window: rotation, rotational symmetry, mirroring and
// symmetrising about a cutting plane, the global maximum and the value in a
// chosen direction, the change of the C and gamma steps, and the smoothing
// tools of the current far field. The layout class builds the controls and
// sends their events to virtual handlers that pass them on; the
// implementation turns them into commands on the current far field.
#include <wx/minifram.h>

#include <cstdint>
#include <functional>

class IFarFieldToolsHost;
class IFernInterface;
class LDTFile;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxPanel;
class wxSlider;
class wxSpinButton;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;

class CFernfeldTools : public wxMiniFrame {
public:
    CFernfeldTools(wxWindow* parent, const wxString& title, const wxSize& size);
    ~CFernfeldTools() override;

    // "Rotation"
    wxStaticText* XLabel = nullptr;
    wxTextCtrl* XAngle = nullptr;
    wxStaticText* YLabel = nullptr;
    wxTextCtrl* YAngle = nullptr;
    wxStaticText* ZLabel = nullptr;
    wxTextCtrl* ZAngle = nullptr;
    wxButton* RotateButton = nullptr;
    // "Rotation symmetry"
    wxButton* RotationSymmetryButton = nullptr;
    // "Mirror against plane"
    wxCheckBox* MirrorCheck = nullptr;
    wxButton* MirrorPrevious = nullptr;
    wxButton* MirrorNext = nullptr;
    wxButton* MirrorFind = nullptr;
    // "Symmetry against plane"
    wxCheckBox* SymmetryCheck = nullptr;
    wxButton* SymmetryPrevious = nullptr;
    wxButton* SymmetryNext = nullptr;
    wxButton* SymmetryFind = nullptr;
    wxButton* SymmetrizeButton = nullptr;
    // "Get value"
    wxStaticText* GlobalMaximumText = nullptr;
    wxButton* ShowMaximumButton = nullptr;
    wxButton* MaximumToZButton = nullptr;
    wxStaticText* PhiLabel = nullptr;
    wxTextCtrl* PhiText = nullptr;
    wxSpinButton* PhiSpin = nullptr;
    wxStaticText* ThetaLabel = nullptr;
    wxTextCtrl* ThetaText = nullptr;
    wxSpinButton* ThetaSpin = nullptr;
    wxStaticText* ValueText = nullptr;
    wxStaticText* PlaneMaximumText = nullptr;
    // "Change resolution"
    wxStaticText* PhiStepLabel = nullptr;
    wxChoice* PhiStepChoice = nullptr;
    wxStaticText* ThetaStepLabel = nullptr;
    wxChoice* ThetaStepChoice = nullptr;
    wxButton* UpdateButton = nullptr;
    // "Smooth tools"
    wxCheckBox* ShowSmoothCheck = nullptr;
    wxStaticText* ThresholdText = nullptr;
    wxSlider* ThresholdSlider = nullptr;
    wxStaticText* NormalIterationsLabel = nullptr;
    wxSpinCtrl* NormalIterations = nullptr;
    wxStaticText* VertexIterationsLabel = nullptr;
    wxSpinCtrl* VertexIterations = nullptr;
    wxStaticText* EdgesLabel = nullptr;
    wxPanel* EdgesPanel = nullptr;
    wxButton* SmoothButton = nullptr;

protected:
    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnRotate(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRotationSymmetry(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMirrorCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPreviousPlane(wxCommandEvent& event) { event.Skip(); }
    virtual void OnNextPlane(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFindSymmetryPlane(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSymmetryCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSymmetrize(wxCommandEvent& event) { event.Skip(); }
    virtual void OnShowGlobalMaximum(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRotateMaximumToZ(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPhiText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPhiSpinDown(wxSpinEvent& event);
    virtual void OnPhiSpinUp(wxSpinEvent& event);
    virtual void OnThetaText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnThetaSpinDown(wxSpinEvent& event);
    virtual void OnThetaSpinUp(wxSpinEvent& event);
    virtual void OnChangeResolution(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSmoothCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnThresholdSlider(wxScrollEvent& event) { event.Skip(); }
    virtual void OnPanelEraseBackground(wxEraseEvent& event) { event.Skip(); }
    virtual void OnPanelPaint(wxPaintEvent& event) { event.Skip(); }
    virtual void OnSmooth(wxCommandEvent& event) { event.Skip(); }

private:
    void BindEvents(bool bind);
};

class CFernfeldToolsImp : public CFernfeldTools {
public:
    CFernfeldToolsImp(wxWindow* parent, IFarFieldToolsHost& host);

    // Refreshes the read-outs and the resolution steps from the current far
    // field; nothing unless a far field is shown.
    void UpdateInfo();
    // Both groups off; the current far field picks nothing and hides its
    // cutting plane.
    void ResetPickModes();
    // Checks or unchecks a group and enables or disables its buttons.
    void EnableMirrorGroup(bool on);
    void EnableSymmetryGroup(bool on);

    // Runs after a close request hid the window.
    std::function<void()> Closed;

protected:
    void OnClose(wxCloseEvent& event) override;
    void OnRotate(wxCommandEvent& event) override;
    void OnRotationSymmetry(wxCommandEvent& event) override;
    void OnMirrorCheck(wxCommandEvent& event) override;
    void OnPreviousPlane(wxCommandEvent& event) override;
    void OnNextPlane(wxCommandEvent& event) override;
    void OnFindSymmetryPlane(wxCommandEvent& event) override;
    void OnSymmetryCheck(wxCommandEvent& event) override;
    void OnSymmetrize(wxCommandEvent& event) override;
    void OnShowGlobalMaximum(wxCommandEvent& event) override;
    void OnRotateMaximumToZ(wxCommandEvent& event) override;
    void OnPhiText(wxCommandEvent& event) override;
    void OnPhiSpinDown(wxSpinEvent& event) override;
    void OnPhiSpinUp(wxSpinEvent& event) override;
    void OnThetaText(wxCommandEvent& event) override;
    void OnThetaSpinDown(wxSpinEvent& event) override;
    void OnThetaSpinUp(wxSpinEvent& event) override;
    void OnChangeResolution(wxCommandEvent& event) override;
    void OnSmoothCheck(wxCommandEvent& event) override;
    void OnThresholdSlider(wxScrollEvent& event) override;
    void OnPanelPaint(wxPaintEvent& event) override;
    void OnSmooth(wxCommandEvent& event) override;

private:
    // The current far-field document when the current data set shows one.
    LDTFile* ShownFarField() const;
    // Long edits: the main window's commands off and this window hidden
    // while the edit yields; afterwards the commands and the window come
    // back as the user left them.
    void Lock();
    void Unlock();
    // The mirror (1) or symmetry (2) group checked or not, and the current
    // far field's picking with it.
    void ChoosePickMode(int32_t mode, bool on);
    void ShowSmoothingTools(bool show);
    // "Make rotation symmetry" and "Symmetry": an edit after which this
    // window stays closed.
    void RunClosingEdit(const std::function<void(IFernInterface&)>& operation);
    void StepPlane(bool next);
    void SpinAngle(wxTextCtrl* text, bool up);

    IFarFieldToolsHost& host_;
};
