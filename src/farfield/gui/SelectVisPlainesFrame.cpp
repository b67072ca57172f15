/*
 * Builds the visible-planes mini frame (five rows of a colour swatch and a choice of plane-pair
 * texts, plus a reset button) and hands it to a document wrapped in an IPlaneChoices. The wrapper
 * holds the frame by weak reference, so each of its calls does nothing once the toolkit has
 * destroyed the frame. When the wrapper goes, the frame is released, hidden and parked in
 * gWaiting; the next MakeVisiblePlanesWindow for the same parent takes it and adopts the new
 * document instead of building a new window. A changed choice or a reset runs the `changed`
 * callback, and a close request that can be vetoed only hides the frame.
 */
#include "farfield/gui/SelectVisPlainesFrame.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/weakref.h>

#include "farfield/FernInterface.h"

namespace {
// Row n's colour, used for the swatch's colours, its bitmap and SwatchColour, so each entry must
// line up with choice n.
const wxColour kSwatchColours[5] = {wxColour(255, 0, 0), wxColour(0, 0, 255), wxColour(0, 255, 0),
                                    wxColour(255, 255, 0), wxColour(0, 0, 0)};

// GTK3 may leave a transparent bitmap unpainted: the swatch is a solid one.
wxBitmap SolidSwatch(const wxColour& colour) {
    // A 24-bit bitmap carries no alpha channel, and Clear paints every pixel with the background
    // brush.
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    // Deselecting detaches the bitmap from the memory DC, so the returned bitmap can be handed to
    // a wxStaticBitmap.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
}  // namespace

CSelectPlainsFrame::CSelectPlainsFrame(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxMiniFrame(parent, wxID_ANY, title, wxDefaultPosition, size,
                  wxCAPTION | wxFRAME_FLOAT_ON_PARENT | wxTAB_TRAVERSAL, "frame") {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* box = new wxBoxSizer(wxVERTICAL);
    // Five rows of two columns, swatch then choice; the growable column 1 gives any extra width to
    // the choices.
    auto* grid = new wxFlexGridSizer(5, 2, 0, 0);
    grid->AddGrowableCol(1);
    grid->SetFlexibleDirection(wxBOTH);
    for (int n = 0; n < 5; ++n) {
        Swatches[n] = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxSize(16, 16), 0,
                                         "staticBitmap");
        Swatches[n]->SetForegroundColour(kSwatchColours[n]);
        Swatches[n]->SetBackgroundColour(kSwatchColours[n]);
        grid->Add(Swatches[n], 0, wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 5);
        Choices[n] = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                                  "choice");
        grid->Add(Choices[n], 0, wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 5);
    }
    box->Add(grid, 1, wxEXPAND, 0);
    ResetButton = new wxButton(this, wxID_ANY, "Reset planes", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               "button");
    box->Add(ResetButton, 0, wxALL | wxEXPAND, 5);
    SetSizer(box);
    // FitToContent uses designedSize_ as the smallest size, so it must be set before the first
    // fit.
    designedSize_ = size;
    FitToContent();

    Bind(wxEVT_CLOSE_WINDOW, &CSelectPlainsFrame::OnClose, this);
    Choices[0]->Bind(wxEVT_CHOICE, &CSelectPlainsFrame::OnPlane1Selected, this);
    Choices[1]->Bind(wxEVT_CHOICE, &CSelectPlainsFrame::OnPlane2Selected, this);
    Choices[2]->Bind(wxEVT_CHOICE, &CSelectPlainsFrame::OnPlane3Selected, this);
    Choices[3]->Bind(wxEVT_CHOICE, &CSelectPlainsFrame::OnPlane4Selected, this);
    Choices[4]->Bind(wxEVT_CHOICE, &CSelectPlainsFrame::OnPlane5Selected, this);
    ResetButton->Bind(wxEVT_BUTTON, &CSelectPlainsFrame::OnResetPlanes, this);
}

void CSelectPlainsFrame::FitToContent() {
    // GTK's choices are taller and wider than the size was drawn for: the
    // window grows to show all five rows, their texts and the button.
    const wxSize best = GetSizer()->ComputeFittingWindowSize(this);
    // Each dimension takes the larger value: a designed 176×219 with a fitting size of 190×200
    // becomes 190×219.
    SetSize(wxSize(std::max(designedSize_.x, best.x), std::max(designedSize_.y, best.y)));
    Layout();
}

CSelectPlainsFrame::~CSelectPlainsFrame() {
    Unbind(wxEVT_CLOSE_WINDOW, &CSelectPlainsFrame::OnClose, this);
    Choices[0]->Unbind(wxEVT_CHOICE, &CSelectPlainsFrame::OnPlane1Selected, this);
    Choices[1]->Unbind(wxEVT_CHOICE, &CSelectPlainsFrame::OnPlane2Selected, this);
    Choices[2]->Unbind(wxEVT_CHOICE, &CSelectPlainsFrame::OnPlane3Selected, this);
    Choices[3]->Unbind(wxEVT_CHOICE, &CSelectPlainsFrame::OnPlane4Selected, this);
    Choices[4]->Unbind(wxEVT_CHOICE, &CSelectPlainsFrame::OnPlane5Selected, this);
    ResetButton->Unbind(wxEVT_BUTTON, &CSelectPlainsFrame::OnResetPlanes, this);
}

// Valid only for n from 0 to 4, the same indices as Swatches and Choices.
wxColour CSelectVisPlainesFrame::SwatchColour(int n) { return kSwatchColours[n]; }

CSelectVisPlainesFrame::CSelectVisPlainesFrame(wxWindow* parent, IFernInterface& document,
                                               std::function<void()> changed)
    : CSelectPlainsFrame(parent, "Select visible planes", wxSize(176, 219)),
      document_(&document),
      changed_(std::move(changed)) {
    // The swatches get their solid bitmaps here, because the base constructor leaves them with
    // wxNullBitmap.
    for (int n = 0; n < 5; ++n) Swatches[n]->SetBitmap(SolidSwatch(kSwatchColours[n]));
    FillPlaneChoices();
}

void CSelectVisPlainesFrame::FillPlaneChoices() {
    // The document is null while the frame waits after Release, so there is nothing to list.
    if (!document_) return;
    std::vector<std::string> texts = PlanePairTexts(document_->GetCAngles(), document_->GetCPlaneCount());
    // GTK measures every item of a choice to size it: an unchanged list
    // (the same grid again) is left as it is.
    if (texts != listed_) {
        wxArrayString items;
        for (const std::string& text : texts) items.Add(wxString::FromUTF8(text));
        for (wxChoice* choice : Choices) {
            choice->Clear();
            choice->Append(items);
        }
        listed_ = std::move(texts);
        FitToContent();
    }
    // This runs even when the list is unchanged, so every fill resets all five choices to the
    // defaults and does not call `changed`.
    SelectDefaults();
}

void CSelectVisPlainesFrame::Adopt(IFernInterface& document, std::function<void()> changed) {
    document_ = &document;
    changed_ = std::move(changed);
    FillPlaneChoices();
}

void CSelectVisPlainesFrame::Release() {
    Hide();
    document_ = nullptr;
    changed_ = nullptr;
}

void CSelectVisPlainesFrame::RefillPlaneChoices() {
    std::vector<std::string> chosen;
    // The current texts are recorded before FillPlaneChoices resets the choices.
    // KeptPlaneSelections then maps them onto indices in the new list, and Select applies those
    // indices.
    for (wxChoice* choice : Choices) chosen.push_back(choice->GetStringSelection().ToStdString());
    FillPlaneChoices();
    Select(KeptPlaneSelections(ListedTexts(), chosen));
}

// Returns a copy of listed_, the texts the choices currently hold.
std::vector<std::string> CSelectVisPlainesFrame::ListedTexts() const { return listed_; }

void CSelectVisPlainesFrame::Select(const std::vector<int>& selections) {
    // The vector must have at least five entries; a negative entry clears that choice through
    // wxNOT_FOUND.
    for (int n = 0; n < 5; ++n)
        Choices[n]->SetSelection(selections[size_t(n)] < 0 ? wxNOT_FOUND : selections[size_t(n)]);
}

void CSelectVisPlainesFrame::SelectDefaults() { Select(DefaultPlaneSelections(ListedTexts())); }

bool CSelectVisPlainesFrame::GetSelectedPlaneAngle(int n, double& angle) const {
    // Here n is 1-based, unlike SwatchColour; outside 1 to 5 it returns false and leaves angle
    // untouched.
    if (n < 1 || n > 5) return false;
    return PlaneAngleOfText(Choices[n - 1]->GetStringSelection().ToStdString(), angle);
}

void CSelectVisPlainesFrame::ShowBesideParent(bool show) {
    wxPoint place = wxDefaultPosition;
    if (wxWindow* parent = GetParent()) {
        const wxRect frame = parent->GetRect();
        const wxSize size = GetSize();
        // For a parent at x 100, width 800, y 50 and height 600, and a frame 219 high, the frame
        // goes to (120, 241).
        place = wxPoint(frame.x + int(0.025 * frame.width), frame.y + frame.height / 2 - size.y / 2);
        Move(place);
    }
    Show(show);
    // A window manager may place a window that is mapped again by its own
    // rule and ignore the position asked before the map; asking once more
    // while it is mapped is always honoured.
    if (show && place != wxDefaultPosition) Move(place);
}

void CSelectVisPlainesFrame::OnClose(wxCloseEvent& event) {
    // A close that cannot be vetoed, such as a forced close, is skipped so the default handling
    // destroys the window.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    event.Veto();
    Hide();
}

void CSelectVisPlainesFrame::OnPlaneSelected(wxCommandEvent&) {
    // After Release the callback is null, so a choice event on a waiting frame notifies nobody.
    if (changed_) changed_();
}

void CSelectVisPlainesFrame::OnResetPlanes(wxCommandEvent&) {
    // Unlike a fill, a reset notifies the document, so the curves are rebuilt for the default
    // planes.
    SelectDefaults();
    if (changed_) changed_();
}

namespace {
// The window that waits for the next document.
wxWeakRef<CSelectVisPlainesFrame> gWaiting;

// Only one frame waits at a time. A second frame, or one already being deleted, is destroyed
// through the toolkit instead of being kept.
void KeepWaiting(CSelectVisPlainesFrame* frame) {
    if (gWaiting || frame->IsBeingDeleted()) {
        frame->Destroy();
        return;
    }
    frame->Release();
    gWaiting = frame;
}

// Taking always empties gWaiting; a waiting frame that belongs to another parent is destroyed
// rather than returned.
CSelectVisPlainesFrame* TakeWaiting(wxWindow* parent) {
    CSelectVisPlainesFrame* frame = gWaiting.get();
    if (!frame) return nullptr;
    gWaiting = nullptr;
    if (frame->GetParent() == parent && !frame->IsBeingDeleted()) return frame;
    frame->Destroy();
    return nullptr;
}

class CVisiblePlanesWindow final : public IPlaneChoices {
public:
    explicit CVisiblePlanesWindow(CSelectVisPlainesFrame* frame) : frame_(frame) {}
    // The weak reference is null if the toolkit already destroyed the frame, for example with its
    // parent, and then nothing is parked.
    ~CVisiblePlanesWindow() override {
        if (frame_) KeepWaiting(frame_.get());
    }
    bool GetSelectedPlaneAngle(int n, double& angle) const override {
        return frame_ && frame_->GetSelectedPlaneAngle(n, angle);
    }
    void FillPlaneChoices() override {
        if (frame_) frame_->FillPlaneChoices();
    }
    void RefillPlaneChoices() override {
        if (frame_) frame_->RefillPlaneChoices();
    }
    void ShowBesideParent(bool show) override {
        if (frame_) frame_->ShowBesideParent(show);
    }
    CSelectVisPlainesFrame* Frame() const { return frame_.get(); }

private:
    wxWeakRef<CSelectVisPlainesFrame> frame_;
};
}  // namespace

std::unique_ptr<IPlaneChoices> MakeVisiblePlanesWindow(wxWindow* parent, IFernInterface& document,
                                                       std::function<void()> changed,
                                                       const std::function<void(wxWindow*)>& setUp) {
    // A reused frame skips setUp, because setUp already ran when the frame was first made.
    CSelectVisPlainesFrame* frame = TakeWaiting(parent);
    if (frame) {
        frame->Adopt(document, std::move(changed));
    } else {
        frame = new CSelectVisPlainesFrame(parent, document, std::move(changed));
        if (setUp) setUp(frame);
    }
    return std::make_unique<CVisiblePlanesWindow>(frame);
}

CSelectVisPlainesFrame* VisiblePlanesFrameOf(IPlaneChoices* choices) {
    // Only wrappers made by MakeVisiblePlanesWindow match the cast; any other IPlaneChoices, even
    // a CSelectVisPlainesFrame itself, yields null.
    auto* window = dynamic_cast<CVisiblePlanesWindow*>(choices);
    return window ? window->Frame() : nullptr;
}
