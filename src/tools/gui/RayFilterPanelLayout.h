/*
 * Declares the ray filter frame as a hiding tool window over a mini frame whose controls are all
 * public pointers, so the behaviour class reads and writes them directly. Each pointer starts out
 * null. Text written from code goes through WriteField: SetText fires the text-updated event so
 * the bound text handlers run, while ChangeText writes silently. A close request passes from the
 * private OnCloseWindow override to the virtual OnClose, so a subclass changes close handling by
 * overriding OnClose alone.
 */
#pragma once
// The filter panel's layout: the controls on the four notebook pages and
// the two buttons below, their first look and their bindings. Every handler
// passes its event on until the behaviour class (`CRayFilter`) overrides it.
#include <wx/minifram.h>

#include <string>

#include "ui/gui/ToolWindow.h"

class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxButton;
class wxCheckBox;
class wxPanel;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CFiltersFrame : public CHidingToolWindow<wxMiniFrame> {
public:
    CFiltersFrame(wxWindow* parent, const wxString& title, const wxSize& size);

    // The notebook holds the four pages; the field groups that follow are named after the page
    // each belongs to: intensity, position, direction, then plane.
    wxAuiNotebook* notebook = nullptr;
    wxPanel* intensityPage = nullptr;
    wxPanel* positionPage = nullptr;
    wxPanel* directionPage = nullptr;
    wxPanel* planePage = nullptr;

    // Each filter comes as a check box that switches it on, a Normal/Negate radio pair and its
    // value fields; radius, interval and minimum flux follow this pattern here, as do box, sphere,
    // pyramid, cone and plane later.
    wxStaticText* intensityBoundsLabel = nullptr;
    wxCheckBox* radiusCheck = nullptr;
    wxRadioButton* radiusNormalRadio = nullptr;
    wxRadioButton* radiusNegateRadio = nullptr;
    wxTextCtrl* intensityFactorText = nullptr;
    wxTextCtrl* intensityOffsetText = nullptr;
    wxCheckBox* intervalCheck = nullptr;
    wxRadioButton* intervalNormalRadio = nullptr;
    wxRadioButton* intervalNegateRadio = nullptr;
    wxTextCtrl* intervalStartText = nullptr;
    wxTextCtrl* intervalEndText = nullptr;
    wxCheckBox* minFluxCheck = nullptr;
    wxRadioButton* minFluxNormalRadio = nullptr;
    wxRadioButton* minFluxNegateRadio = nullptr;
    wxTextCtrl* minFluxPercentText = nullptr;

    wxCheckBox* boxCheck = nullptr;
    wxRadioButton* boxNormalRadio = nullptr;
    wxRadioButton* boxNegateRadio = nullptr;
    wxStaticText* boxXBoundsLabel = nullptr;
    wxStaticText* boxYBoundsLabel = nullptr;
    wxStaticText* boxZBoundsLabel = nullptr;
    wxTextCtrl* boxXText = nullptr;
    wxTextCtrl* boxYText = nullptr;
    wxTextCtrl* boxZText = nullptr;
    wxTextCtrl* boxXOffsetText = nullptr;
    wxTextCtrl* boxYOffsetText = nullptr;
    wxTextCtrl* boxZOffsetText = nullptr;
    wxCheckBox* sphereCheck = nullptr;
    wxRadioButton* sphereNormalRadio = nullptr;
    wxRadioButton* sphereNegateRadio = nullptr;
    wxTextCtrl* sphereXText = nullptr;
    wxTextCtrl* sphereYText = nullptr;
    wxTextCtrl* sphereZText = nullptr;
    wxTextCtrl* sphereRadiusText = nullptr;
    // These reset buttons go with OnResetBox and OnResetSphere.
    wxButton* resetBoxButton = nullptr;
    wxButton* resetSphereButton = nullptr;

    // Only the horizontal and vertical fields of this group have text handlers declared, so typing
    // in the three cosine fields reaches none of the handlers below.
    wxTextCtrl* directionCosXText = nullptr;
    wxTextCtrl* directionCosYText = nullptr;
    wxTextCtrl* directionCosZText = nullptr;
    wxTextCtrl* directionHorizontalText = nullptr;
    wxTextCtrl* directionVerticalText = nullptr;
    wxCheckBox* pyramidCheck = nullptr;
    wxRadioButton* pyramidNormalRadio = nullptr;
    wxRadioButton* pyramidNegateRadio = nullptr;
    wxStaticText* pyramidSolidAngleLabel = nullptr;
    wxTextCtrl* pyramidHorizontalText = nullptr;
    wxTextCtrl* pyramidVerticalText = nullptr;
    wxCheckBox* coneCheck = nullptr;
    wxRadioButton* coneNormalRadio = nullptr;
    wxRadioButton* coneNegateRadio = nullptr;
    wxStaticText* coneSolidAngleLabel = nullptr;
    wxTextCtrl* coneAngleText = nullptr;

    // On the plane page only the three position fields have text handlers; the cosine and angle
    // fields have none.
    wxCheckBox* planeCheck = nullptr;
    wxRadioButton* planeNormalRadio = nullptr;
    wxRadioButton* planeNegateRadio = nullptr;
    wxTextCtrl* planeCosXText = nullptr;
    wxTextCtrl* planeCosYText = nullptr;
    wxTextCtrl* planeCosZText = nullptr;
    wxTextCtrl* planeHorizontalText = nullptr;
    wxTextCtrl* planeVerticalText = nullptr;
    wxTextCtrl* planePositionXText = nullptr;
    wxTextCtrl* planePositionYText = nullptr;
    wxTextCtrl* planePositionZText = nullptr;
    wxButton* resetPlaneButton = nullptr;

    // The two buttons under the notebook, matched by OnFilter and OnFilterAndReload.
    wxButton* filterButton = nullptr;
    wxButton* filterAndReloadButton = nullptr;

    // Writes a field whatever its length limit, with or without the
    // text-updated event.
    void WriteField(wxTextCtrl* field, const wxString& text, bool sendEvent);
    // Converts the UTF-8 string and sends the text-updated event, so a handler such as
    // OnSphereXText runs just as it would after typing.
    void SetText(wxTextCtrl* field, const std::string& text) { WriteField(field, wxString::FromUTF8(text), true); }
    // Converts the UTF-8 string without sending the event, so a handler can write a field without
    // running that field's own handler again.
    void ChangeText(wxTextCtrl* field, const std::string& text) { WriteField(field, wxString::FromUTF8(text), false); }

protected:
    // Skip lets the default close processing go ahead.
    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnPageChanged(wxAuiNotebookEvent& event);
    // An override that does not call Skip marks the event handled and stops it from going further.
    virtual void OnRadiusFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnIntervalFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMinFluxFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBoxFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSphereFilterCheck(wxCommandEvent& event) { event.Skip(); }
    // These fire on typing and on SetText, but not on ChangeText.
    virtual void OnSphereXText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSphereYText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSphereRadiusText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSphereZText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnResetBox(wxCommandEvent& event) { event.Skip(); }
    virtual void OnResetSphere(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDirectionHorizontalText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDirectionVerticalText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPyramidFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnConeFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnConeAngleText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlaneFilterCheck(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlanePositionXText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlanePositionYText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlanePositionZText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnResetPlane(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFilter(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFilterAndReload(wxCommandEvent& event) { event.Skip(); }

private:
    // The close request reaches the virtual OnClose.
    void OnCloseWindow(wxCloseEvent& event) override { OnClose(event); }
};
