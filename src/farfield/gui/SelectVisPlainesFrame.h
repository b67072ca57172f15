#pragma once
// The visible-planes window of a far field: five colour-coded choices of a
// C-plane pair (or none) whose curves the polar diagram draws, and a button
// that brings back the default choices. The layout class builds the controls
// and sends their events to virtual handlers that pass them on; the
// implementation answers the document's questions through IPlaneChoices.
#include <functional>
#include <memory>

#include <wx/minifram.h>

#include "farfield/VisiblePlanes.h"

class wxChoice;
class wxStaticBitmap;
class wxButton;

class CSelectPlainsFrame : public wxMiniFrame {
public:
    CSelectPlainsFrame(wxWindow* parent, const wxString& title, const wxSize& size);
    ~CSelectPlainsFrame() override;

    wxStaticBitmap* Swatches[5] = {};
    wxChoice* Choices[5] = {};
    wxButton* ResetButton = nullptr;

protected:
    // The designed size, or larger where the controls need it.
    void FitToContent();
    wxSize designedSize_;

    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnPlane1Selected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlane2Selected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlane3Selected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlane4Selected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPlane5Selected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnResetPlanes(wxCommandEvent& event) { event.Skip(); }
};

class CSelectVisPlainesFrame final : public CSelectPlainsFrame, public IPlaneChoices {
public:
    // `changed` runs after the user changed a choice or reset them: the
    // current data set's curves are rebuilt there.
    CSelectVisPlainesFrame(wxWindow* parent, IFernInterface& document, std::function<void()> changed);

    bool GetSelectedPlaneAngle(int n, double& angle) const override;
    void FillPlaneChoices() override;
    void RefillPlaneChoices() override;
    // At the parent's left edge plus 2.5 % of its width, centred vertically.
    void ShowBesideParent(bool show) override;
    // The window serves `document` from now on, with the default choices.
    void Adopt(IFernInterface& document, std::function<void()> changed);
    // Hidden and bound to no document until it is adopted again.
    void Release();

    // The colour of swatch n (0 to 4), as its bitmap shows it.
    static wxColour SwatchColour(int n);

private:
    // The document keeps its window for as long as it lives: a close request
    // (the window manager's close, alt+F4) only hides it, and the 2D mode
    // shows it again.
    void OnClose(wxCloseEvent& event) override;
    void OnPlaneSelected(wxCommandEvent& event);
    void OnPlane1Selected(wxCommandEvent& event) override { OnPlaneSelected(event); }
    void OnPlane2Selected(wxCommandEvent& event) override { OnPlaneSelected(event); }
    void OnPlane3Selected(wxCommandEvent& event) override { OnPlaneSelected(event); }
    void OnPlane4Selected(wxCommandEvent& event) override { OnPlaneSelected(event); }
    void OnPlane5Selected(wxCommandEvent& event) override { OnPlaneSelected(event); }
    void OnResetPlanes(wxCommandEvent& event) override;
    void SelectDefaults();
    std::vector<std::string> ListedTexts() const;
    void Select(const std::vector<int>& selections);

    IFernInterface* document_;  // null while the window waits for a document
    std::function<void()> changed_;
    std::vector<std::string> listed_;  // the texts the choices hold
};

// The window of a document, as the document holds it. When the document goes,
// its window waits hidden for the next document of the same parent (one
// window waits; others are destroyed through the toolkit, as is any the
// parent takes down first): GTK takes a tenth of a second to lay out a new
// window of many plane pairs, and nothing to show a laid-out one again.
// `setUp` gets a newly made window (the view's accelerators go onto it there).
std::unique_ptr<IPlaneChoices> MakeVisiblePlanesWindow(wxWindow* parent, IFernInterface& document,
                                                       std::function<void()> changed,
                                                       const std::function<void(wxWindow*)>& setUp);
// The window behind a document's choices, or null.
CSelectVisPlainesFrame* VisiblePlanesFrameOf(IPlaneChoices* choices);
