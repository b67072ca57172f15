#include "tools/gui/Histogram.h"

#include <wx/dcbuffer.h>

#include <algorithm>

CHistogram::CHistogram(wxWindow* parent, const wxString& title) : CToolFrame(parent, title, wxSize(260, 200)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CHistogram::OnPaint, this);
}

void CHistogram::SetData(const HistogramBin* bins, int rayFileType) {
    HasData = bins != nullptr;
    RayFileType = rayFileType;
    if (bins) std::copy_n(bins, Bins.size(), Bins.begin());
    bool oneDecade = false;
    if (bins) {
        const auto first = std::find_if(Bins.begin(), Bins.end(), [](const HistogramBin& b) { return b.count != 0; });
        oneDecade = first != Bins.end() && first->fluxPercent >= 100.0;
    }
    SetSize(oneDecade ? wxSize(250, 80) : wxSize(260, 200));
    Refresh();
}

void CHistogram::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (!HasData) return;
    const wxSize size = GetClientSize();
    const int barWidth = std::max(1, size.x / int(Bins.size()));
    dc.SetBrush(wxBrush(wxColour(60, 110, 200)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (size_t i = 0; i < Bins.size(); ++i) {
        const int height = int(Bins[i].fluxPercent / 100.0 * (size.y - 4));
        dc.DrawRectangle(int(i) * barWidth, size.y - height, barWidth - 1, height);
    }
}
