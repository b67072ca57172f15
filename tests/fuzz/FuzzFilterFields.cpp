// The filter panel's fields on arbitrary texts: every field reads as a
// finite number, and what the panel then shows holds no "nan" or "inf".
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "tools/FilterPanelFields.h"

namespace {
// The check is a case-sensitive substring search, so it also rejects any text that merely contains
// those letters; it is applied only to what the formatters produce, never to the fuzzed texts.
bool Printable(const std::string& text) {
    return text.find("nan") == std::string::npos && text.find("inf") == std::string::npos;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first two bytes are the switches, the rest one text per line.
    const int32_t flags = size >= 2 ? int32_t(data[0] | (data[1] << 8)) : 0;
    const std::string_view rest = size >= 2 ? std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2)
                                            : std::string_view();
    std::vector<std::string> texts;
    // The loop runs while start <= size, so an empty rest still yields one empty text and a
    // trailing newline yields a final empty one: "1\n2\n" gives "1", "2" and "". A missing newline
    // makes find return npos, which min clamps to the rest's size.
    for (size_t start = 0; start <= rest.size();) {
        const size_t end = std::min(rest.find('\n', start), rest.size());
        texts.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& text : texts) {
        Require(std::isfinite(ReadFieldDouble(text)));
        Require(std::isfinite(ReadFieldFloat(text)));
        // The integer reading is discarded: only that it returns on any text is exercised.
        ReadFieldInt(text);
        const WrappedAngle wrapped = WrapTypedAngle(ReadFieldDouble(text), 360);
        // The wrapped degrees must be finite in every case, and they must be at most 360 whenever
        // the field is to be rewritten.
        Require(std::isfinite(wrapped.degrees) && (!wrapped.rewrite || wrapped.degrees <= 360));
        Require(Printable(AngleFieldText(ReadFieldDouble(text))));
    }

    FilterFieldTexts fields;
    std::string* all[] = {&fields.boxX,
                          &fields.boxY,
                          &fields.boxZ,
                          &fields.boxXOffset,
                          &fields.boxYOffset,
                          &fields.boxZOffset,
                          &fields.sphereX,
                          &fields.sphereY,
                          &fields.sphereZ,
                          &fields.sphereRadius,
                          &fields.intensityFactor,
                          &fields.intensityOffset,
                          &fields.intervalStart,
                          &fields.intervalEnd,
                          &fields.minFluxPercent,
                          &fields.directionCosX,
                          &fields.directionCosY,
                          &fields.directionCosZ,
                          &fields.directionHorizontal,
                          &fields.directionVertical,
                          &fields.pyramidHorizontal,
                          &fields.pyramidVertical,
                          &fields.coneAngle,
                          &fields.planeCosX,
                          &fields.planeCosY,
                          &fields.planeCosZ,
                          &fields.planeHorizontal,
                          &fields.planeVertical,
                          &fields.planePositionX,
                          &fields.planePositionY,
                          &fields.planePositionZ};
    // There are 31 fields: texts past the 31st are dropped, and fields without a text keep their
    // default.
    for (size_t i = 0; i < texts.size() && i < std::size(all); ++i) *all[i] = texts[i];
    for (int g = 0; g < FilterGroupCount; ++g) {
        // Each group's checked and negated bits come from the fuzzed switches, so every
        // combination of groups is reached.
        fields.checked[size_t(g)] = (flags & GroupFlag(FilterGroup(g))) != 0;
        fields.negated[size_t(g)] = (flags & GroupNegatedFlag(FilterGroup(g))) != 0;
    }
    const FilterState step = FilterStateOfFields(fields);
    // The switches came from two bytes, so the mask keeps all of them, and the state must carry
    // exactly the bits given.
    Require(step.flags == (flags & 0xFFFF));
    for (double c : step.direction) Require(std::isfinite(c));
    for (double c : step.planeNormal) Require(std::isfinite(c));
    // Each listed float of the state must be finite.
    const float floats[] = {step.boxCenter[0],   step.boxHalfSize[1],   step.sphereRadius,    step.intervalStart,
                            step.intervalEnd,    step.minPercent,       step.horizontalAngle, step.verticalAngle,
                            step.verticalOffset, step.horizontalOffset, step.coneAngle};
    for (float f : floats) Require(std::isfinite(f));

    const FilterFieldTexts shown = FieldsOfFilterState(step);
    for (const std::string* text :
         {&shown.boxX, &shown.sphereRadius, &shown.intervalEnd, &shown.directionCosX, &shown.directionHorizontal,
          &shown.planeCosZ, &shown.planeVertical, &shown.planePositionZ, &shown.coneAngle})
        Require(Printable(*text));
    // Turning the state back into field texts must give the same switches.
    Require(FilterFlagsOf(shown) == step.flags);
    Require(
        Printable(SolidAngleText(PyramidSolidAngle(step.verticalAngle, step.horizontalOffset, step.verticalOffset))));
    Require(Printable(SolidAngleText(ConeSolidAngle(step.coneAngle))));
    // The result is discarded; the call only has to return.
    StepInformationText(step);
    return 0;
}
