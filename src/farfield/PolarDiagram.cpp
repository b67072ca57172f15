#include "farfield/PolarDiagram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kDegToRad = 0.01745329251994278;

// Below this a spoke's sine or cosine is rounding noise of a right angle.
double SnapToZero(double value) { return std::fabs(value) < 1e-10 ? 0.0 : value; }

double SpokeAngle(int k) { return (270.0 + 15.0 * k) * kDegToRad; }

}  // namespace

CPolarDiagram::CPolarDiagram() : colorScheme_(0.0f, 1.0f, false) { BuildSinCosTables(); }

void CPolarDiagram::BuildSinCosTables() {
    // The angle grows in float32 steps of pi / 100, as the rings were always
    // drawn; the last entry closes the circle exactly on the first.
    const float step = 0.03141592815518379f;
    float angle = 0;
    for (int i = 0; i < kTableSize - 1; ++i) {
        sinTable_[i] = std::sin(angle);
        cosTable_[i] = std::cos(angle);
        angle += step;
    }
    sinTable_[kTableSize - 1] = sinTable_[0];
    cosTable_[kTableSize - 1] = cosTable_[0];
}

void CPolarDiagram::SetViewportSize(int32_t width, int32_t height) {
    viewportWidth_ = width;
    viewportHeight_ = height;
}

int32_t CPolarDiagram::GetMaxRadius() const {
    if (curves_ == nullptr) return 10000;
    float best = 0;
    for (const PlaneCurve& curve : *curves_)
        if (curve.maxRadius > best) best = curve.maxRadius;  // NaN never wins
    // A radius beyond int32 would make the conversion undefined.
    return static_cast<int32_t>(std::min(best, 2147483520.0f));
}

float CPolarDiagram::ScaleFor(int32_t r) {
    if (r <= 0) return 1;
    int64_t power = 1;
    int32_t firstDigit = r;
    while (firstDigit >= 10) {
        firstDigit /= 10;
        power *= 10;
    }
    return static_cast<float>((firstDigit + 1) * power);
}

void CPolarDiagram::SetScale(int32_t r) { scale_ = ScaleFor(r); }

DiagramProjection CPolarDiagram::GetProjection() const {
    const double width = std::max(viewportWidth_, 1);
    const double height = std::max(viewportHeight_, 1);
    DiagramProjection box;
    if (width > height) {
        box.left = -12000.0 * width / height;
        box.right = 12000.0 * width / height;
        box.bottom = -12000.0;
        box.top = 12000.0;
    } else {
        box.left = -12000.0;
        box.right = 12000.0;
        box.bottom = -12000.0 * height / width;
        box.top = 12000.0 * height / width;
    }
    return box;
}

std::span<const PlaneCurve> CPolarDiagram::CurvesToDraw() const {
    if (curves_ == nullptr) return {};
    return std::span<const PlaneCurve>(curves_->data(),
                                       std::min<size_t>(curves_->size(), static_cast<size_t>(kMaxCurveCount)));
}

std::vector<DiagramPoint> CPolarDiagram::CurvePoints(const PlaneCurve& curve) const {
    std::vector<DiagramPoint> points;
    if (!(scale_ > 0)) return points;
    const float phi = static_cast<float>(curve.angle * kDegToRad);
    const float c = std::cos(phi);
    const float s = std::sin(phi);
    const float factor = kOuterRadius / scale_;
    points.reserve(curve.vertices.size());
    // Turned by -phi about the vertical axis, then laid down about X: phi
    // points right, phi + 180 left, gamma 0 (+z) down.
    for (const FernVertex& v : curve.vertices) points.push_back({(v.x * c + v.y * s) * factor, -v.z * factor});
    return points;
}

ColorRGBA CPolarDiagram::CurveColor(const PlaneCurve& curve) const { return colorScheme_.GetColor(curve.colorLevel); }

void CPolarDiagram::Spoke(int k, DiagramPoint& inner, DiagramPoint& outer) const {
    const double angle = SpokeAngle(k);
    const double c = SnapToZero(std::cos(angle));
    const double s = SnapToZero(std::sin(angle));
    // Only the four axes reach the centre; the others start at the first ring.
    const double innerRadius = k % 6 == 0 ? 0.0 : kRingRadii[0];
    inner = {static_cast<float>(c * innerRadius), static_cast<float>(s * innerRadius)};
    outer = {static_cast<float>(c * kOuterRadius), static_cast<float>(s * kOuterRadius)};
}

std::vector<DiagramLabel> CPolarDiagram::SpokeLabels() const {
    std::vector<DiagramLabel> labels;
    const double radius = std::min(viewportWidth_, viewportHeight_) / 2.2;
    for (int k = 0; k < kSpokeCount - 1; ++k) {
        const double angle = SpokeAngle(k);
        const int degrees = k <= 12 ? 15 * k : 15 * (24 - k);
        char text[16];
        std::snprintf(text, sizeof text, "%d\xB0", degrees);
        labels.push_back({text, static_cast<int>(viewportWidth_ / 2 + SnapToZero(std::cos(angle)) * radius),
                          static_cast<int>(viewportHeight_ / 2 + SnapToZero(std::sin(angle)) * radius)});
    }
    return labels;
}

std::vector<DiagramLabel> CPolarDiagram::RingLabels() const {
    std::vector<DiagramLabel> labels;
    // In 64 bits: the scale of the largest int32 radius makes 5 steps pass int32.
    const long long step = static_cast<long long>(scale_ / 5);
    const int shorter = std::min(viewportWidth_, viewportHeight_);
    constexpr int kGap = 6;
    // The "180\xB0" label stands on the vertical spoke with its baseline on
    // the label circle, and the ring labels start just right of that spoke:
    // the outermost one's text must end below that baseline.
    const int topOfSpokeLabel = static_cast<int>(viewportHeight_ / 2 + std::min(viewportWidth_, viewportHeight_) / 2.2);
    const int outerRing = viewportHeight_ / 2 + shorter / 6 + 3 * (shorter / 12);
    const bool belowRings = outerRing + kGap + kLabelFontPixels > topOfSpokeLabel;
    for (int k = 0; k < 4; ++k) {
        char text[48];
        std::snprintf(text, sizeof text, "%lld [cd/klm]", (k + 2) * step);
        const int ring = viewportHeight_ / 2 + shorter / 6 + k * (shorter / 12);
        labels.push_back({text, viewportWidth_ / 2 + 3, belowRings ? ring - kGap - kLabelFontPixels : ring + kGap});
    }
    return labels;
}
