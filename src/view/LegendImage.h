#pragma once
// What the colour legend draws, computed without GL: the ramp images that
// become its textures and where its value labels go.
#include <vector>

constexpr int kLegendImageWidth = 4;     // texels a row
constexpr int kLegendImageHeight = 512;  // one row per ramp value 511..0
constexpr int kLegendBarWidth = 64;      // pixels, at the right edge of the view
constexpr int kLegendBarBottom = 128;    // pixels from the bottom of the view
constexpr int kLegendBarTopMargin = 64;  // pixels from the top of the view
constexpr int kLegendLabelInset = 60;    // labels start this far left of the right edge

// The heat ramp (or the grey one) over 0..511 as RGB rows, row 0 holding the
// colour of 511 (the top of the bar): 512 rows of 4 identical texels, each
// channel byte the channel times 255 truncated. 6144 bytes.
std::vector<unsigned char> BuildLegendImage(bool grey);

struct LegendLabel {
    int y;         // baseline in pixels from the bottom of the view
    double value;  // shown as "%.2e"
};

// Labels of a legend over a view `height` pixels high. A step of 0 (all
// values equal) gives one label with the minimum; otherwise six labels,
// minimum + k·step, spread over the bar, the top one pulled 16 pixels down
// so that it stays below the top of the bar.
std::vector<LegendLabel> LegendLabels(float minimum, float step, int height);
