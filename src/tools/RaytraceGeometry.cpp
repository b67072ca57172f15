/*
 * Turns the raytrace geometry dialog's fields into shapes and back, and decides which transform
 * controls each shape kind enables. The shapes store floats, so every number read from a field and
 * every point a shape ends up with is checked against the float range. Input outside that range is
 * refused with an error text instead of being stored. ApplyTransformFields writes the new
 * transform into the shape and applies it on a copy. It keeps the result only when every defining
 * point still fits, and restores the old transform otherwise. CheckTraceExport sizes the two trace
 * outputs against the free disk space and lists the outputs that already exist.
 */
#include "tools/RaytraceGeometry.h"

#include <cfloat>
#include <cmath>

#include "geometry/ObjReader.h"
#include "core/InputFile.h"
#include "rayfile/Conversion.h"
#include "rayfile/RayDetection.h"
#include "rayfile/Raytrace.h"
#include "tools/FilterPanelFields.h"
#include "core/NumberText.h"

const char* const GeometryDialogTitle = "Raytrace geometry";
const char* const PickGeometryFileText = "Pick a geometry file";
const char* const DumpedRaysLabel = "Dumped rays on last trace :";
const char* const ShowGeometryLabel = "Show geomtery";
const char* const TypeAnotherFileText = "Type another file, not the source.";
const char* const NotEnoughDiskText = "There is not enough disk space.";
const char* const MeshWithoutTrianglesText = "The mesh file holds no triangles: ";
const char* const ValueOutOfRangeText = "The value is too large for the geometry: ";
const char* const ShapeOutOfRangeText =
    "This transform would move the geometry beyond the largest coordinates; nothing was changed.";

// NaN and the infinities fail isfinite; a finite double beyond FLT_MAX, such as 1e39, fails the
// magnitude test.
bool FitsFloat(double value) { return std::isfinite(value) && std::fabs(value) <= double(FLT_MAX); }

// The types are tested in this fixed order with dynamic_cast; a subclass that is not listed maps
// to None, as null does.
ShapeKind KindOfShape(const CGeometry* shape) {
    if (!shape) return ShapeKind::None;
    if (dynamic_cast<const CSphere*>(shape)) return ShapeKind::Sphere;
    if (dynamic_cast<const CBox*>(shape)) return ShapeKind::Box;
    if (dynamic_cast<const CPlane*>(shape)) return ShapeKind::Plane;
    if (dynamic_cast<const CCylinder*>(shape)) return ShapeKind::Cylinder;
    if (dynamic_cast<const CObjMesh*>(shape)) return ShapeKind::Mesh;
    return ShapeKind::None;
}

// The steps run in order, and uniformScaleOnly and then noScale each overwrite the states set from
// enable, so noScale wins when both are set. For example, (false, true, false, any) turns on only
// scale X, translate and others, with the radio box forced to uniform.
TTransformControls TransformControlStates(bool enable, bool uniformScaleOnly, bool noScale, bool nonUniformSelected) {
    TTransformControls c;
    c.scalingMode = enable;
    c.scale[0] = enable;
    c.scale[1] = c.scale[2] = enable && nonUniformSelected;
    c.translate = c.rotate = c.others = enable;
    if (uniformScaleOnly) {
        c.forceUniform = true;
        c.scalingMode = false;
        c.scale[0] = true;
        c.scale[1] = c.scale[2] = false;
        c.translate = true;
        c.rotate = false;
        c.others = true;
    }
    if (noScale) {
        c.forceUniform = true;
        c.scalingMode = false;
        c.scale[0] = c.scale[1] = c.scale[2] = false;
        c.translate = c.rotate = c.others = true;
    }
    return c;
}

// The three flags returned are the (enable, uniformScaleOnly, noScale) arguments of
// TransformControlStates.
std::array<bool, 3> TransformModeFor(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Mesh:
        case ShapeKind::Box: return {true, false, false};
        case ShapeKind::Sphere:
        case ShapeKind::Cylinder: return {false, true, false};
        case ShapeKind::Plane: return {false, false, true};
        case ShapeKind::None: break;
    }
    return {false, false, false};
}

bool ActivationSetsMode(ShapeKind kind) { return kind != ShapeKind::Box && kind != ShapeKind::Cylinder; }

std::array<std::string, 3> ExtentLabels(const CGeometry* shape) {
    if (!shape || KindOfShape(shape) == ShapeKind::Plane || !shape->HasBounds()) return {"X := ", "Y := ", "Z := "};
    std::array<std::string, 3> labels;
    const char axes[] = {'X', 'Y', 'Z'};
    for (int i = 0; i < 3; ++i)
        labels[size_t(i)] = FormatInCLocale("%c := %.4f   -   %.4f", axes[i], double(shape->boundsMin[i]),
                                            double(shape->boundsMax[i]));
    return labels;
}

std::string DumpedRaysText(int64_t count, double flux) {
    // %lld expects a long long, hence the cast from int64_t.
    return FormatInCLocale("Dumped rays on last trace : %lld / %.2f (lm)", static_cast<long long>(count), flux);
}

// No clamping is done here: 50 gives 0.5.
float AlphaFromSlider(int value) { return float(value / 100.0); }

// Negative values and NaN both fail `value > 0` and give 0, and anything at or above 100 gives
// 100. Everything else truncates: alpha 0.257 gives 25.7, so 25.
int SliderFromAlpha(float alpha) {
    const double value = double(alpha) * 100.0;
    if (!(value > 0)) return 0;
    return value >= 100 ? 100 : int(value);
}

namespace {
bool PointFits(const Vector4d& p) { return FitsFloat(p.x) && FitsFloat(p.y) && FitsFloat(p.z); }

bool PointsFit(const Vector4d* points, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!PointFits(points[i])) return false;
    return true;
}

// Every point that defines the shape lies within the float range (the
// bounds alone would not tell: points beyond it are left out of them).
bool ShapeFits(const CGeometry& shape) {
    // A plane is checked through its four corners and its finite offset d.
    if (const auto* plane = dynamic_cast<const CPlane*>(&shape))
        return PointsFit(plane->corners, 4) && std::isfinite(plane->plane.d);
    if (const auto* sphere = dynamic_cast<const CSphere*>(&shape)) {
        // Centre plus and minus radius must fit on every axis: centre 3e38 with radius 1e38
        // reaches 4e38, beyond FLT_MAX (about 3.4e38), and fails.
        for (int i = 0; i < 3; ++i)
            if (!FitsFloat(sphere->center[i] - sphere->radius) || !FitsFloat(sphere->center[i] + sphere->radius))
                return false;
        return true;
    }
    if (const auto* box = dynamic_cast<const CBox*>(&shape)) return PointsFit(box->corners, 8);
    if (const auto* cylinder = dynamic_cast<const CCylinder*>(&shape))
        return PointsFit(cylinder->boundCorners, 8) && PointFits(cylinder->center);
    // For a mesh, every corner of every face is tested, so the cost grows with the face count.
    if (const auto* mesh = dynamic_cast<const CObjMesh*>(&shape)) {
        for (const ObjFace& face : mesh->Faces())
            if (!PointsFit(face.corners, 3)) return false;
        return true;
    }
    // A shape of an unknown type never fits, so both ApplyChecked and Checked refuse it.
    return false;
}

// Applies the stored transform to a copy first, so that a shape never ends
// up half beyond the float range.
template <class Shape>
bool ApplyChecked(CGeometry& shape) {
    // The static_cast relies on the caller having matched Shape to the shape with KindOfShape.
    auto& typed = static_cast<Shape&>(shape);
    // The trial copy carries the transform fields just written into the shape, so ApplyTransform
    // acts on those values.
    Shape trial = typed;
    trial.ApplyTransform();
    if (!ShapeFits(trial)) return false;
    // The result is moved in only after the check, so a refused transform leaves the shape's
    // geometry as it was.
    typed = std::move(trial);
    return true;
}

// Reading stops at the first value out of range; values before it are already written, and the
// error quotes the offending text. A field without a number reads as 0 and passes.
bool ReadFields(const std::string* texts, double* values, int count, std::string& error) {
    for (int i = 0; i < count; ++i) {
        values[i] = ReadFieldDouble(texts[i]);
        if (!FitsFloat(values[i])) {
            error = ValueOutOfRangeText + texts[i];
            return false;
        }
    }
    return true;
}

std::string Fixed(double value, int digits) { return FormatInCLocale("%.*f", digits, value); }
}  // namespace

bool ApplyTransformFields(CGeometry& shape, const TTransformFields& fields, std::string& error) {
    double scale[3], translate[3], rotate[3];
    // A uniform scale reads only the X field and copies it to Y and Z.
    if (!ReadFields(fields.scale, scale, fields.nonUniform ? 3 : 1, error)) return false;
    if (!fields.nonUniform) scale[1] = scale[2] = scale[0];
    // Because of short-circuiting, the rotation fields are not read once a translation field
    // fails.
    if (!ReadFields(fields.translate, translate, 3, error) || !ReadFields(fields.rotate, rotate, 3, error))
        return false;
    // The old transform is saved because the new one is written into the shape before it is
    // applied, and it must come back on refusal.
    const float oldScale[3] = {shape.scale[0], shape.scale[1], shape.scale[2]};
    const float oldTranslation[3] = {shape.translation[0], shape.translation[1], shape.translation[2]};
    const float oldRotation[3] = {shape.rotation[0], shape.rotation[1], shape.rotation[2]};
    for (int i = 0; i < 3; ++i) {
        // Every value has passed FitsFloat, so the conversion to float stays finite.
        shape.scale[i] = float(scale[i]);
        shape.translation[i] = float(translate[i]);
        shape.rotation[i] = float(rotate[i]);
    }
    bool applied = false;
    switch (KindOfShape(&shape)) {
        case ShapeKind::Sphere: applied = ApplyChecked<CSphere>(shape); break;
        case ShapeKind::Box: applied = ApplyChecked<CBox>(shape); break;
        case ShapeKind::Plane: applied = ApplyChecked<CPlane>(shape); break;
        case ShapeKind::Cylinder: applied = ApplyChecked<CCylinder>(shape); break;
        case ShapeKind::Mesh: applied = ApplyChecked<CObjMesh>(shape); break;
        case ShapeKind::None: break;
    }
    // On refusal, including kind None, the saved transform is put back and ShapeOutOfRangeText
    // set. A field that fails to read returns earlier, before the shape is touched.
    if (!applied) {
        for (int i = 0; i < 3; ++i) {
            shape.scale[i] = oldScale[i];
            shape.translation[i] = oldTranslation[i];
            shape.rotation[i] = oldRotation[i];
        }
        error = ShapeOutOfRangeText;
    }
    return applied;
}

TSphereFields SphereFieldsFor(const CGeometry* current) {
    TSphereFields fields;
    // A null shape, or a shape of another kind, gives a null from dynamic_cast and keeps the
    // struct's defaults.
    if (const auto* sphere = dynamic_cast<const CSphere*>(current)) {
        for (int i = 0; i < 3; ++i) fields.center[i] = Fixed(sphere->center[i], 2);
        fields.radius = Fixed(sphere->radius, 1);
    }
    return fields;
}

TBoxFields BoxFieldsFor(const CGeometry* current) {
    TBoxFields fields;
    if (const auto* box = dynamic_cast<const CBox*>(current)) {
        const double center[3] = {box->center.x, box->center.y, box->center.z};
        for (int i = 0; i < 3; ++i) {
            fields.center[i] = Fixed(center[i], 2);
            fields.halfExtent[i] = Fixed(box->halfExtents[i], 2);
        }
    }
    return fields;
}

TCylinderFields CylinderFieldsFor(const CGeometry* current) {
    TCylinderFields fields;
    if (const auto* cylinder = dynamic_cast<const CCylinder*>(current)) {
        const double center[3] = {cylinder->center.x, cylinder->center.y, cylinder->center.z};
        for (int i = 0; i < 3; ++i) fields.center[i] = Fixed(center[i], 2);
        fields.halfHeight = Fixed(cylinder->halfHeight, 2);
        fields.radius = Fixed(cylinder->radius, 2);
    }
    return fields;
}

// The field holds the radius, which is doubled to a diameter: "1.0" gives "Sphere with diameter :=
// 2.0".
std::string SphereDescription(const TSphereFields& fields) {
    return FormatInCLocale("Sphere with diameter := %.1f", 2 * ReadFieldDouble(fields.radius));
}

std::string BoxDescription(const TBoxFields& fields) {
    return FormatInCLocale("Box with sides x := %.1f y := %.1f z := %.1f", 2 * ReadFieldDouble(fields.halfExtent[0]),
                           2 * ReadFieldDouble(fields.halfExtent[1]), 2 * ReadFieldDouble(fields.halfExtent[2]));
}

std::string CylinderDescription(const TCylinderFields& fields) {
    // Only the height is doubled from its half; the radius is shown as read.
    return FormatInCLocale("Cylinder with height := %.1f and radius := %.1f", 2 * ReadFieldDouble(fields.halfHeight),
                           ReadFieldDouble(fields.radius));
}

namespace {
// A shape is refused when its bounds would not fit the float range.
template <class Shape>
std::shared_ptr<Shape> Checked(std::shared_ptr<Shape> shape, std::string& error) {
    // ShapeFits tests the built shape, so a centre and a size that each fit can still be refused
    // when their sum does not.
    if (ShapeFits(*shape)) return shape;
    error = ShapeOutOfRangeText;
    return nullptr;
}
}  // namespace

std::shared_ptr<CSphere> MakeSphere(const TSphereFields& fields, std::string& error) {
    double c[3], r = 0;
    // The radius is read as a one-element array through the same range check.
    if (!ReadFields(fields.center, c, 3, error) || !ReadFields(&fields.radius, &r, 1, error)) return nullptr;
    return Checked(std::make_shared<CSphere>(Vector3d{c[0], c[1], c[2]}, r), error);
}

std::shared_ptr<CBox> MakeBox(const TBoxFields& fields, std::string& error) {
    double c[3], h[3];
    if (!ReadFields(fields.center, c, 3, error) || !ReadFields(fields.halfExtent, h, 3, error)) return nullptr;
    return Checked(std::make_shared<CBox>(Vector3d{c[0], c[1], c[2]}, Vector3d{h[0], h[1], h[2]}), error);
}

std::shared_ptr<CCylinder> MakeCylinder(const TCylinderFields& fields, std::string& error) {
    double c[3], h = 0, r = 0;
    if (!ReadFields(fields.center, c, 3, error) || !ReadFields(&fields.halfHeight, &h, 1, error) ||
        !ReadFields(&fields.radius, &r, 1, error))
        return nullptr;
    // The CCylinder constructor takes the radius before the half-height.
    return Checked(std::make_shared<CCylinder>(Vector3d{c[0], c[1], c[2]}, r, h), error);
}

std::shared_ptr<CPlane> MakeScenePlane(double sceneExtent) {
    // For example, extent 4 gives a half size of 10. A zero, negative, NaN or too large result
    // falls back to 1.
    const double half = sceneExtent * 2.5;
    return std::make_shared<CPlane>(FitsFloat(half) && half > 0 ? float(half) : 1.0f);
}

std::shared_ptr<CObjMesh> LoadMeshShape(const std::string& path) {
    auto mesh = std::make_shared<CObjMesh>();
    // On a refused file the reader has already shown its own message.
    if (!LoadObjMesh(path, *mesh)) return nullptr;
    // The reader takes a file without faces (an empty, binary or unrelated
    // file is one), but as a geometry it would only make every ray miss.
    if (mesh->FaceCount() == 0) {
        ShowError(MeshWithoutTrianglesText + path);
        return nullptr;
    }
    return mesh;
}

bool CheckTraceExport(const std::string& sourcePath, RayFileType type, const std::string& hitPath, int64_t freeBytes,
                      std::string& error, std::vector<std::string>& existing) {
    // Both outputs are cleared first, so nothing carries over from an earlier call.
    error.clear();
    existing.clear();
    // The comparison is on exact text, so another spelling of the same file passes this test.
    if (hitPath == sourcePath) {
        error = TypeAnotherFileText;
        return false;
    }
    RayFileLayout layout;
    // When the layout cannot be read, `error` stays empty, because the reader reports the reason
    // itself.
    if (!ReadRayFileLayout(sourcePath, type, layout, false)) return false;
    // A negative ray count means the source could not be opened.
    const int64_t rays = RayCountBound(layout, sourcePath);
    if (rays < 0) {
        error = CanNotOpenFileText + sourcePath;
        return false;
    }
    const std::string dumpPath = RaytraceDumpPath(hitPath, sourcePath, type);
    // The hit file is sized for every ray of the source and the dump file for its header alone.
    // The sum therefore covers any split of the rays between the two.
    const int64_t hits = EstimateRayFileBytes(type, rays, hitPath);
    const int64_t dumpHeader = EstimateRayFileBytes(type, 0, dumpPath);
    // The sum saturates at INT64_MAX instead of overflowing.
    const int64_t need = hits > INT64_MAX - dumpHeader ? INT64_MAX : hits + dumpHeader;
    if (!EnoughDiskSpace(freeBytes, need, 1)) {
        error = NotEnoughDiskText;
        return false;
    }
    // An existing output only lands in `existing` for the caller to confirm; it does not fail the
    // check.
    for (const std::string* output : {&hitPath, &dumpPath})
        if (FileExists(*output)) existing.push_back(*output);
    return true;
}
