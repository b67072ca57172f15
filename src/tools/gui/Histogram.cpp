/*
 * Draws the intensity histogram from its own copy of the bins and reacts to the mouse over it.
 * SetData stores the bins, picks the compact or the full window size and asks for a repaint.
 * OnPaint then draws one of two things: the two texts of the first non-empty bin, or the axes, the
 * markers from HistogramMarkers and the texts of the selected bins. Hovering moves the selected
 * flag to the bin under the pointer and repaints. A double click reports the hit bin's exponent
 * through DecadeChosen.
 */
#include "tools/gui/Histogram.h"

#include <wx/dcbuffer.h>

#include <algorithm>

#include "tools/FilterPanelFields.h"

CHistogram::CHistogram(wxWindow* parent, const wxString& title)
    : CHidingToolWindow(parent, title, wxDefaultSize,
                        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR,
                        "frame") {
    // Starts at the full diagram size; SetData may shrink it to the compact size once the bins are
    // known.
    SetSize(kHistogramWidth, kHistogramHeight);
    SetBackgroundColour(wxColour("LIGHT GREY"));
    // The paint clears the background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CHistogram::OnPaint, this);
    Bind(wxEVT_MOTION, &CHistogram::OnMouseMove, this);
    Bind(wxEVT_LEFT_DCLICK, &CHistogram::OnLeftDClick, this);
}

void CHistogram::SetData(const HistogramBin* bins, int rayFileType) {
    RayFileType = rayFileType;
    HasData = bins != nullptr;
    // Null bins leave the old contents of Bins in place and only clear HasData, so BinsShown
    // returns null from then on.
    if (bins) std::copy_n(bins, Bins.size(), Bins.begin());
    Compact = IsCompactHistogram(BinsShown());
    SetSize(Compact ? wxSize(kCompactHistogramWidth, kCompactHistogramHeight)
                    : wxSize(kHistogramWidth, kHistogramHeight));
    Refresh();
}

void CHistogram::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetTextForeground(GetForegroundColour());
    const wxFont small(wxFontInfo(8).Family(wxFONTFAMILY_DEFAULT));
    dc.SetFont(small);
    CountText.clear();
    FluxText.clear();
    const HistogramBin* bins = BinsShown();
    // In the compact view this index names the one bin whose texts are drawn; in the full view it
    // is the origin for the exponent labels.
    const int first = FirstNonEmptyBin(bins);
    if (Compact) {
        dc.SetFont(wxFontInfo(10).Family(wxFONTFAMILY_DEFAULT));
        // The compact view draws these two texts at y 10 and 30 and returns before any axis is
        // drawn, so CountText and FluxText stay empty for it.
        dc.DrawText(wxString::FromUTF8(CompactCountText(Bins[size_t(first)])), 10, 10);
        dc.DrawText(wxString::FromUTF8(CompactFluxText(Bins[size_t(first)])), 10, 30);
        return;
    }
    // Each axis ends in an arrowhead made of two 5-pixel strokes: the x axis at (210,140) and the
    // y axis at (20,10).
    dc.DrawLine(20, 140, 210, 140);
    dc.DrawLine(210, 140, 205, 135);
    dc.DrawLine(210, 140, 205, 145);
    dc.DrawLine(20, 140, 20, 10);
    dc.DrawLine(20, 10, 15, 15);
    dc.DrawLine(20, 10, 25, 15);
    dc.DrawRotatedText(_("Raycount (%)"), 0, 120, 90);
    dc.DrawText(_("Ray intensity [ Power of 10]"), 20, 160);
    const auto markers = HistogramMarkers(bins);
    for (const HistogramMarker& m : markers) dc.DrawLine(m.tickX, 140, m.tickX, 135);
    // Ten ticks on the y axis, every 10 pixels from y 130 up to y 40.
    for (int y = 130; y >= 40; y -= 10) dc.DrawLine(20, y, 25, y);
    for (const HistogramMarker& m : markers) {
        dc.SetBrush(m.selected ? *wxGREEN_BRUSH : *wxWHITE_BRUSH);
        dc.DrawRectangle(m.left, m.top, 6, 6);
        if (!m.selected) continue;
        const HistogramBin& bin = Bins[size_t(m.bin)];
        // Each exponent label sits 10 pixels further right per bin past the first non-empty one.
        // For example, bin 7 with first 4 lands at x 25 + 30 = 55.
        dc.DrawText(wxString::Format("%d", int(bin.exponent)), 25 + 10 * (m.bin - first), 150);
        // The texts are appended, not replaced, so every selected bin adds to them; OnMouseMove
        // keeps only one bin selected.
        CountText += wxString::FromUTF8(HistogramCountText(bin));
        FluxText += wxString::FromUTF8(HistogramFluxText(bin));
    }
    dc.DrawText(CountText, 30, 10);
    dc.DrawText(FluxText, 30, 20);
}

void CHistogram::OnMouseMove(wxMouseEvent& event) {
    const int hit = HistogramHit(BinsShown(), event.GetX(), event.GetY(), 3.0f, true);
    // A miss keeps the current selection, so the texts stay on the decade last hovered.
    if (hit < 0) return;
    // Clears every flag before setting the one hit, so at most one bin is selected.
    for (HistogramBin& bin : Bins) bin.selected = false;
    Bins[size_t(hit)].selected = true;
    Refresh();
}

void CHistogram::OnLeftDClick(wxMouseEvent& event) {
    const int hit = HistogramHit(BinsShown(), event.GetX(), event.GetY(), 5.0f, false);
    // Without a DecadeChosen callback, a double click does nothing.
    if (hit >= 0 && DecadeChosen) DecadeChosen(Bins[size_t(hit)].exponent);
}
