#pragma once
// The intensity histogram window: one marker per non-empty decade of ray
// flux of the shown filter step, at the decade's share of the rays. Hovering
// a marker selects its decade and shows its ray count and flux; a double
// click filters by that decade. A file whose rays all lie in one decade gets
// the small window with that decade's two texts.
#include <wx/minifram.h>

#include <array>
#include <functional>

#include "rayfile/RayStatistics.h"
#include "ui/gui/ToolWindow.h"

class CHistogram : public CHidingToolWindow<wxMiniFrame> {
public:
    CHistogram(wxWindow* parent, const wxString& title);

    // Keeps a copy of the 30 bins (null: none) and the file's RayFileType,
    // sizes the window for the diagram or the compact view and repaints.
    void SetData(const HistogramBin* bins, int rayFileType);

    bool HasData = false;
    bool Compact = false;
    std::array<HistogramBin, kHistogramBins> Bins{};
    int RayFileType = -1;
    // The texts of the selected decade, as the last paint drew them.
    wxString CountText, FluxText;
    // A double click on a decade's marker: its exponent (the main window
    // hands it to the filter panel).
    std::function<void(int exponent)> DecadeChosen;

    const HistogramBin* BinsShown() const { return HasData ? Bins.data() : nullptr; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
};
