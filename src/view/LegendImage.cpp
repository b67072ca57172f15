/*
 * Builds the colour legend's data without GL. BuildLegendImage samples the colour scheme once per
 * ramp value and repeats each colour across a row, top value first. LegendLabels spaces six labels
 * evenly above a fixed bottom margin, or gives one label when the range has no step.
 */
#include "view/LegendImage.h"

#include <algorithm>

#include "core/ColorScheme.h"

namespace {
// Truncated, as the ramp's bytes always were; the clamp only keeps a rounding
// stray from turning into an out-of-range conversion.
unsigned char ChannelByte(float channel) { return static_cast<unsigned char>(std::clamp(channel * 255.0, 0.0, 255.0)); }
}  // namespace

std::vector<unsigned char> BuildLegendImage(bool grey) {
    // The scheme spans 0..511, so each row index is its own ramp value.
    const CColorScheme scheme(0, float(kLegendImageHeight - 1), grey);
    std::vector<unsigned char> rgb(size_t(kLegendImageWidth) * kLegendImageHeight * 3);
    unsigned char* out = rgb.data();
    // Counting down puts value 511 in the first bytes of the image.
    for (int v = kLegendImageHeight - 1; v >= 0; --v) {
        const ColorRGBA c = scheme.GetColor(float(v));
        const unsigned char texel[3] = {ChannelByte(c.red), ChannelByte(c.green), ChannelByte(c.blue)};
        for (int i = 0; i < kLegendImageWidth; ++i, out += 3) {
            out[0] = texel[0];
            out[1] = texel[1];
            out[2] = texel[2];
        }
    }
    return rgb;
}

std::vector<LegendLabel> LegendLabels(float minimum, float step, int height) {
    // With height 696 the spacing is (696 - 196) / 5 = 100, so the labels fall at 132, 232, 332,
    // 432 and 532, and the top one at 116 + 500 = 616.
    const float spacing = float((height - 196) / 5.0);
    const int topY = 116 + int(5 * spacing);
    if (step == 0) return {{topY, double(minimum)}};
    std::vector<LegendLabel> labels;
    for (int k = 0; k < 5; ++k) labels.push_back({132 + int(float(k) * spacing), double(minimum + float(k) * step)});
    labels.push_back({topY, double(minimum + 5 * step)});
    return labels;
}
