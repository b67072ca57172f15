#pragma once
// A piecewise-linear colour ramp over a value range. Pure logic: the ray
// documents colour their rays with it and the GL legend bakes it into
// textures, so it must not depend on any drawing code.
#include <deque>

// A point of one channel line: x is the position inside the segment (0 at
// its start, 1 at its end), y the channel value in [0, 1].
struct ColorPoint {
    float x = 0;
    float y = 0;
};

// One colour channel over one segment, a straight line through two points.
struct ColorLine {
    ColorLine() = default;
    ColorLine(const ColorPoint& point0, const ColorPoint& point1);

    ColorPoint point0;
    ColorPoint point1;
    float slope = 0;      // 0 when the two points share their x
    float intercept = 0;  // the value at x = 0
};

struct ColorSegment {
    float lo = 0;
    float hi = 0;
    ColorLine red;
    ColorLine green;
    ColorLine blue;
};

struct ColorRGBA {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
};

class CColorScheme {
public:
    // grey: one black-to-white segment over [min, max]; otherwise the heat
    // ramp black, blue, green, red, yellow, white in five equal segments.
    CColorScheme(float min, float max, bool grey = false);
    virtual ~CColorScheme() = default;

    // Inserts a segment after the first one whose hi reaches the new lo (or
    // at the end); returns how many segments the search passed over.
    int AddSegment(float lo, float hi, const ColorLine& red, const ColorLine& green, const ColorLine& blue);

    // The colour of the first segment holding `value` (both ends inclusive,
    // so a shared bound belongs to the lower segment); alpha is always 0.
    // A value outside every segment, NaN included, gives (0, 0, 0, 0): callers
    // pass values inside the range or accept black. In an empty range
    // (min == max) the value takes the segment's start colour.
    ColorRGBA GetColor(float value) const;

    const std::deque<ColorSegment>& Segments() const { return segments_; }

private:
    std::deque<ColorSegment> segments_;
};
