/*
 * Builds a colour ramp as a list of value segments kept in order, each with a straight line per
 * channel over a position t from 0 to 1. GetColor finds the segment holding a value, turns the
 * value into t and evaluates the three lines.
 */
#include "core/ColorScheme.h"

#include <array>

ColorLine::ColorLine(const ColorPoint& p0, const ColorPoint& p1) : point0(p0), point1(p1), intercept(p0.y) {
    // The width is narrowed to float before the zero test, so a width that
    // underflows float counts as zero instead of giving an infinite slope.
    const float width = static_cast<float>(double(p1.x) - double(p0.x));
    slope = width == 0.0f ? 0.0f : static_cast<float>((double(p1.y) - double(p0.y)) / width);
}

namespace {
// The line runs through (0, from) and (1, to), so its slope is to − from and its intercept is
// from; Channel(0, 1) at t 0.25 gives 0.25.
ColorLine Channel(float from, float to) { return ColorLine({0.0f, from}, {1.0f, to}); }

float ChannelAt(const ColorLine& line, float t) {
    return static_cast<float>(double(line.slope) * double(t) + double(line.intercept));
}
}  // namespace

CColorScheme::CColorScheme(float min, float max, bool grey) {
    if (grey) {
        AddSegment(min, max, Channel(0, 1), Channel(0, 1), Channel(0, 1));
        return;
    }
    struct Ramp {
        float r0, r1, g0, g1, b0, b1;
    };
    static constexpr std::array<Ramp, 5> kHeat = {{
        {0, 0, 0, 0, 0, 1},  // black to blue
        {0, 0, 0, 1, 1, 0},  // blue to green
        {0, 1, 1, 0, 0, 0},  // green to red
        {1, 1, 0, 1, 0, 0},  // red to yellow
        {1, 1, 1, 1, 0, 1},  // yellow to white
    }};
    // For min 0 and max 10 the step is 2, so segment k = 2 covers [4, 6]; the first and last
    // segments take min and max exactly, so rounding never leaves the range's ends uncovered.
    const float step = static_cast<float>((double(max) - double(min)) / 5.0);
    for (int k = 0; k < 5; ++k) {
        const float lo = k == 0 ? min : static_cast<float>(double(min) + k * double(step));
        const float hi = k == 4 ? max : static_cast<float>(double(min) + (k + 1) * double(step));
        const Ramp& r = kHeat[k];
        AddSegment(lo, hi, Channel(r.r0, r.r1), Channel(r.g0, r.g1), Channel(r.b0, r.b1));
    }
}

int CColorScheme::AddSegment(float lo, float hi, const ColorLine& red, const ColorLine& green, const ColorLine& blue) {
    ColorSegment segment{lo, hi, red, green, blue};
    int passed = 0;
    auto it = segments_.begin();
    // Skips the segments that end below lo, then inserts after the first one that does not. For
    // the heat ramp, adding [4, 6] after [0, 2] and [2, 4] skips one segment, since 4 > 2 and 4 >
    // 4 is false, and lands last; passed is 1.
    while (it != segments_.end() && lo > it->hi) {
        ++it;
        ++passed;
    }
    if (it == segments_.end()) segments_.push_back(segment);
    else segments_.insert(it + 1, segment);
    return passed;
}

ColorRGBA CColorScheme::GetColor(float value) const {
    const double v = value;
    for (const ColorSegment& s : segments_) {
        // The negated test also skips NaN, since every comparison with NaN is false.
        if (!(double(s.lo) <= v && v <= double(s.hi))) continue;
        const double width = double(s.hi) - double(s.lo);
        // A value of 5 in [4, 6] gives t 0.5; in the green-to-red segment that yields red 0.5,
        // green 0.5, blue 0.
        const float t = width == 0.0 ? 0.0f : static_cast<float>((v - double(s.lo)) / width);
        return {ChannelAt(s.red, t), ChannelAt(s.green, t), ChannelAt(s.blue, t), 0.0f};
    }
    return {};
}
