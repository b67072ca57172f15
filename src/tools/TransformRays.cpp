/*
 * Reads the transform dialog's six fields into a step with mirror factors, refuses texts beyond
 * the rotation or float range, checks that a step keeps the file's bounding box finite once the
 * document's transform is applied, and keeps the preview log. CheckTransformStep judges the texts,
 * ReadTransformStep turns them into values, StepStaysInRange tests the read step against the model
 * matrix and the box, and AddPreview folds it into the running totals and the log lines.
 */
#include "tools/TransformRays.h"

#include <cfloat>
#include <cmath>

#include "core/NumberText.h"
#include "farfield/FarFieldTools.h"
#include "rayfile/TransformExport.h"
#include "core/FieldText.h"

const char* const TransformLogHeader = "Transformation Log. ([ Tx, Ty, Tz ]  [ Rx , Ry, Rz ])";
const char* const TransformBusyText =
    "An export of this file is running. Transform it again when the export has finished.";
const char* const TransformRangeInvalidText =
    "Please enter a transformation that keeps the rays between -3.4e+38 and 3.4e+38.";

// Each symmetry vector holds -1 on the axis normal to its plane (z for XY, y for XZ, x for YZ) and
// 1 last; the plain export's vector is all zeros.
const double SymmetryXYVector[4] = {0, 0, -1, 1};
const double SymmetryXZVector[4] = {0, -1, 0, 1};
const double SymmetryYZVector[4] = {-1, 0, 0, 1};
const double PlainExportVector[4] = {0, 0, 0, 0};

// Only the six values count, not the mirror factors; -0 compares equal to 0 and counts as zero,
// while NaN compares unequal and makes the step non-zero.
bool TransformStep::IsZero() const {
    for (double value : values)
        if (value != 0) return false;
    return true;
}

Matrix4d TransformStep::Matrix() const {
    // Translation from values 0..2, a scale of 1 on every axis, and rotation from values 3..5 in
    // degrees.
    return Mat4FromEulerDeg({values[0], values[1], values[2], 1}, {1, 1, 1, 1}, {values[3], values[4], values[5], 1});
}

TransformStep ReadTransformStep(const std::array<std::string, 6>& texts, bool againstXY, bool againstXZ,
                                bool againstYZ) {
    TransformStep step;
    for (size_t i = 0; i < texts.size(); ++i) step.values[i] = ReadFieldDouble(texts[i]);
    // mirror[0] is x, so the YZ box flips it; mirror[3] is never changed and stays 1.
    step.mirror[0] = againstYZ ? -1 : 1;
    step.mirror[1] = againstXZ ? -1 : 1;
    step.mirror[2] = againstXY ? -1 : 1;
    return step;
}

const char* CheckTransformStep(const std::array<std::string, 6>& texts) {
    // The rotation fields are judged first, so texts bad in both groups get the rotation message.
    if (!ReadRotationAngles(texts[3], texts[4], texts[5])) return RotationAnglesInvalidText;
    for (size_t i = 0; i < 3; ++i)
        if (!FieldNumberInRange(texts[i]) || !(std::fabs(ReadFieldDouble(texts[i])) <= FLT_MAX))
            return TransformRangeInvalidText;
    return nullptr;
}

// Every corner of the box, moved as the view and the export move the rays
// after the step, stays a finite float: the moves are affine, so every
// ray's start point lies in the hull of the moved corners, and directions
// are only turned and mirrored.
bool StepStaysInRange(const TransformStep& step, const Matrix4d& modelMatrix, const Vector3d& lower,
                      const Vector3d& upper) {
    const Matrix4d moved = DocumentTransform(Mat4Mul(step.Matrix(), modelMatrix), step.mirror);
    // A non-finite matrix entry refuses the step before any corner is tried.
    for (double value : moved.m)
        if (!std::isfinite(value)) return false;
    // The three low bits of `corner` pick upper or lower per axis: corner 5 (binary 101) takes
    // upper.x, lower.y and upper.z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector4d point{corner & 1 ? upper.x : lower.x, corner & 2 ? upper.y : lower.y,
                             corner & 4 ? upper.z : lower.z, 1};
        const Vector4d image = Mat4TransformVec4(point, moved);
        for (double coordinate : {image.x, image.y, image.z})
            if (!(std::fabs(coordinate) <= FLT_MAX)) return false;
    }
    return true;
}

std::string TransformStepText(const std::array<double, 6>& values) {
    return FormatInCLocale("([ %.2f, %.2f, %.2f ]  [ %.1f, %.1f, %.1f ])", values[0], values[1], values[2], values[3],
                           values[4], values[5]);
}

void TransformLog::AddPreview(const TransformStep& step) {
    for (size_t i = 0; i < totals.size(); ++i) totals[i] += step.values[i];
    if (step.IsZero()) return;
    // The header plus one step and its "Final" line make three, so from the second preview on this
    // drops the last "Final" line: after two previews the log is header, step 1, step 2, Final.
    if (lines.size() >= 3) lines.pop_back();
    lines.push_back(TransformStepText(step.values));
    lines.push_back("Final = " + TransformStepText(totals));
}
