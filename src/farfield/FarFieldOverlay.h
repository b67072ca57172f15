#pragma once
// The decisions of a far field's drawing that need no GL: the text overlay
// under the picture, the label of the cutting plane, on which side of it the
// pointer is, and the extent the solid is shown at. Texts are Latin-1 bytes
// (the degree sign is 0xB0), formatted in the C locale.
#include <cstdint>
#include <string>
#include <vector>

extern const char* const MirrorPromptText;  // "Right click on halfbody, which you want to mirror."

// What the overlay reports of one far field.
struct FarFieldOverlayValues {
    std::string name;
    float maximum = 0;  // cd/klm
    double maximumCAngle = 0, maximumGamma = 0;
    float cStep = 0, gammaStep = 0;  // the record's Dc and Dg
    float lampFlux = 0;              // lm, all lamp sets
    float fluxPercentage = 100;      // of the flux at load
    float outputRatio = 0;           // LORL, %
    bool hasCompared = false;
    std::string comparedPath;
};

// One line of the overlay, written at x = 10 pixels, y from the bottom.
struct FarFieldTextLine {
    std::string text;
    int y = 0;
    bool red = false;  // else black
};

// The lines, bottom-most last; "Second far-field: ..." (the compared file's
// name without its directory) only when there is a compared far field, at
// viewportHeight - 22. The lamp flux is red while the flux stands outside
// 99..101 % of the flux at load.
std::vector<FarFieldTextLine> FarFieldOverlayLines(const FarFieldOverlayValues& values, int viewportHeight);

// "PHI C_<phi>/C_<phi + 180>" with two decimals, the second angle below 360.
std::string CuttingPlaneLabel(float phi);

// The pointer's point lies on the negative side of the cutting plane at C
// angle phi (degrees): n . p < 0 with n = (-sin phi, cos phi, 0). That half
// is the one the mirror command copies over.
bool CursorOnMirrorSide(float phi, const double point[3]);

// The half-extent the solid is shown at: the larger of its own scene extent
// and its compared far field's (`comparedExtent` null without one). Never 0,
// negative or NaN, so the projection always has a volume: an empty table
// shows at 1.
float SolidViewExtent(float ownExtent, const float* comparedExtent);
