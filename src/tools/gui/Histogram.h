#pragma once
// The intensity histogram window: the flux of the shown filter step by
// decade of ray flux.
#include <array>

#include "rayfile/RayStatistics.h"
#include "ui/gui/ToolWindow.h"

class CHistogram : public CToolFrame {
public:
    CHistogram(wxWindow* parent, const wxString& title);

    // Keeps a copy of the 30 bins (null: none) and the file's RayFileType;
    // a file whose flux lies in one decade gets the small window.
    void SetData(const HistogramBin* bins, int rayFileType);

    bool HasData = false;
    std::array<HistogramBin, 30> Bins{};
    int RayFileType = -1;

private:
    void OnPaint(wxPaintEvent& event);
};
