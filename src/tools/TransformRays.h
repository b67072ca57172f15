#pragma once
// What the transform dialog does, without the dialog: reading a typed step,
// the mirror factors of its boxes, the log lines of its previews and the
// running totals, and the symmetry vectors of its export buttons.
#include <array>
#include <string>
#include <vector>

#include "geometry/Matrix.h"

extern const char* const TransformLogHeader;  // "Transformation Log. ([ Tx, Ty, Tz ]  [ Rx , Ry, Rz ])"
extern const char* const TransformBusyText;   // an export of the file runs: no other now
// A step that would move the rays beyond a record's float range.
extern const char* const TransformRangeInvalidText;

// The symmetry vectors of "Symmetry XY", "Symmetry XZ" and "Symmetry YZ",
// and the plain export's.
extern const double SymmetryXYVector[4];
extern const double SymmetryXZVector[4];
extern const double SymmetryYZVector[4];
extern const double PlainExportVector[4];

// One typed step: translation x, y, z and rotation about x, y, z (degrees),
// and the mirror factors of the boxes ticked when it was read.
struct TransformStep {
    std::array<double, 6> values{};
    double mirror[4] = {1, 1, 1, 1};

    bool IsZero() const;
    // The step's own matrix: translation, then rotation, scale 1.
    Matrix4d Matrix() const;
};

// The six field texts read by their leading decimal number whatever the
// locale ("1,5" reads 1, "abc" 0, "1e999" 0); each ticked box mirrors its
// plane: "Against YZ" x, "Against XZ" y, "Against XY" z.
TransformStep ReadTransformStep(const std::array<std::string, 6>& texts, bool againstXY, bool againstXZ,
                                bool againstYZ);

// The refusal of typed texts, null when they make a step: the rotation
// fields (the last three) hold angles the far field's rotation takes too
// (RotationAnglesInvalidText beyond -360 .. 360 degrees or the double range:
// turned by 1e39 degrees, the rays came out at whatever angle the rounding
// of its radians left); the translation fields hold distances a record's
// float can hold (TransformRangeInvalidText: 1e43 would read as a step no
// ray can take, and 1e400 as 0).
const char* CheckTransformStep(const std::array<std::string, 6>& texts);

// Whether the file's rays, moved by the document's transform after `step`,
// stay within the float range of the file's records. `lower` and `upper`
// are the corners of the file's bounding box.
bool StepStaysInRange(const TransformStep& step, const Matrix4d& modelMatrix, const Vector3d& lower,
                      const Vector3d& upper);

// "([ %.2f, %.2f, %.2f ]  [ %.1f, %.1f, %.1f ])", in the C locale.
std::string TransformStepText(const std::array<double, 6>& values);

// The log of the previews since the last reset and their running totals.
struct TransformLog {
    std::vector<std::string> lines{TransformLogHeader};
    std::array<double, 6> totals{};

    // Adds the step to the totals; a step of six zeros (a change of the
    // mirror boxes alone) is not logged. Otherwise the step's line takes
    // the place of the last "Final = " line, followed by the new one.
    void AddPreview(const TransformStep& step);
};
