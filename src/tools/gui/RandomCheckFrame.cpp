/*
 * Builds the random-check window and shows a chosen run of rays in its canvas. The constructor
 * lays out the start and count fields (0 and 10000 at first), a FilterGLCanvas tied to the view,
 * and the Read button bound to OnRead. SetRayFile must come first, because OnRead returns at once
 * while RayDataSet is null. OnRead makes the view's context current, loads the range from the file
 * and builds vertex data through the data set's ray display. It then hands that data to the
 * canvas; closing the window drops it.
 */
#include "tools/gui/RandomCheckFrame.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "rayfile/RayFileDocument.h"
#include "tools/RepairRayFile.h"
#include "view/DataSet.h"
#include "view/gui/FilterViews.h"
#include "view/gui/ViewFrame.h"

CRandomCheckFrame::CRandomCheckFrame(wxWindow* parent, CViewFrame* view, const wxString& title, const wxSize& size)
    : CHidingToolWindow(parent, title, size,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL |
                            wxFRAME_FLOAT_ON_PARENT,
                        "frame"),
      view_(view) {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The validator only filters keystrokes; both values are still parsed by ReadFieldCount when
    // Read is pressed.
    const wxTextValidator numeric(wxFILTER_NUMERIC);
    // Wrap(-1) turns off wrapping, so each label stays on one line.
    auto label = [this](const wxString& text) {
        auto* label = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
        label->Wrap(-1);
        return label;
    };
    row->Add(label(_("Start ray")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    StartField = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, 0, numeric, "text");
    row->Add(StartField, 0, wxALL, 5);
    row->Add(label(_("Ray Count")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    CountField = new wxTextCtrl(this, wxID_ANY, "10000", wxDefaultPosition, wxDefaultSize, 0, numeric, "text");
    row->Add(CountField, 0, wxALL, 5);
    sizer->Add(row);
    Canvas = new FilterGLCanvas(this, view, "FilterGLCanvas");
    // Proportion 1 lets the canvas take all spare height when the window is resized.
    sizer->Add(Canvas, 1, wxALL | wxEXPAND, 5);
    ReadButton = new wxButton(this, wxID_ANY, _("Read"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                              "button");
    sizer->Add(ReadButton, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    SetSizer(sizer);
    Layout();
    ReadButton->Bind(wxEVT_BUTTON, &CRandomCheckFrame::OnRead, this);
}

// Drops the binding made in the constructor before the button goes away with the window.
CRandomCheckFrame::~CRandomCheckFrame() { ReadButton->Unbind(wxEVT_BUTTON, &CRandomCheckFrame::OnRead, this); }

void CRandomCheckFrame::SetRayFile(DataSet* dataSet) {
    if (!dataSet) return;
    RayDataSet = dataSet;
    // A data set without a ray file shows a count of 0 in the title.
    SetTitle(wxString::FromUTF8(RandomCheckTitle(dataSet->RayFile ? dataSet->RayFile->RayCount() : 0)));
}

void CRandomCheckFrame::RenderCanvas() { Canvas->Render(); }

void CRandomCheckFrame::OnRead(wxCommandEvent&) {
    if (!RayDataSet) return;
    // The rays' vertex buffers belong to the main view's shared context.
    if (view_) view_->MakeContextCurrent();
    const int64_t first = ReadFieldCount(StartField->GetValue().utf8_string());
    const int64_t count = ReadFieldCount(CountField->GetValue().utf8_string());
    std::unique_ptr<IVertexData> rays;
    // Only a near-field data set with a ray file is read. In any other case, and when LoadRange
    // returns no range, rays stays null.
    if (RayDataSet->Kind == KindNearField && RayDataSet->RayFile) {
        if (const std::optional<RaySample> range = RayDataSet->RayFile->LoadRange(first, count))
            rays = RayDataSet->RayDisplay.BuildSample(*RayDataSet->RayFile, *range);
    }
    // A null pointer here empties the canvas, so a refused read also clears the rays shown before.
    Canvas->SetVertexData(std::move(rays));
    Canvas->Render();
}

void CRandomCheckFrame::OnCloseWindow(wxCloseEvent& event) {
    // The vertex data is released before the base handler hides the window.
    Canvas->SetVertexData(nullptr);
    CHidingToolWindow::OnCloseWindow(event);
}
