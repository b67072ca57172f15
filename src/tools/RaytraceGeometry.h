#pragma once
// What the raytrace geometry dialog and its shape dialogs do, without their
// windows: reading the number fields, which transform controls a shape
// allows, the texts they show, the shapes built from the fields and one
// "Update" applied to a shape.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Box.h"
#include "geometry/Cylinder.h"
#include "geometry/ObjMesh.h"
#include "geometry/Plane.h"
#include "geometry/Sphere.h"
#include "rayfile/RayFormat.h"

extern const char* const GeometryDialogTitle;       // "Raytrace geometry"
extern const char* const PickGeometryFileText;      // "Pick a geometry file"
extern const char* const DumpedRaysLabel;           // "Dumped rays on last trace :"
extern const char* const ShowGeometryLabel;         // "Show geomtery"
extern const char* const TypeAnotherFileText;       // "Type another file, not the source."
extern const char* const NotEnoughDiskText;         // "There is not enough disk space."
extern const char* const MeshWithoutTrianglesText;  // an OBJ file without faces; the path follows
extern const char* const ValueOutOfRangeText;       // a field beyond the float range; the text follows
extern const char* const ShapeOutOfRangeText;       // a transform that would leave the float range

// Fields are read with ReadFieldDouble (FilterPanelFields.h): the leading
// number, 0 when there is none.
// True when the value fits a float (what the shapes store their bounds in).
bool FitsFloat(double value);

// ---- the enable table ------------------------------------------------------

enum class ShapeKind { None, Sphere, Box, Plane, Cylinder, Mesh };
ShapeKind KindOfShape(const CGeometry* shape);

// Enable states of the transform controls; the shape buttons and the file
// picker are never touched.
struct TTransformControls {
    bool scalingMode = false;   // the radio box
    bool forceUniform = false;  // the radio box is set to "Uniform scale"
    bool scale[3] = {false, false, false};
    bool translate = false;  // the three fields
    bool rotate = false;     // the three fields
    bool others = false;     // "Show geomtery", "Update", the slider, both trace buttons
};
// Step 1: everything follows `enable` (scale Y and Z only with "Non-uniform
// scale" selected); step 2 (`uniformScaleOnly`) and step 3 (`noScale`)
// override it as sphere or cylinder, and plane, need.
TTransformControls TransformControlStates(bool enable, bool uniformScaleOnly, bool noScale, bool nonUniformSelected);
// The (enable, uniformScaleOnly, noScale) of a shape kind: mesh and box
// (true, false, false), sphere and cylinder (false, true, false), plane
// (false, false, true), none (false, false, false).
std::array<bool, 3> TransformModeFor(ShapeKind kind);
// Whether an activation sets the mode for this kind (not for a box or a
// cylinder, whose controls keep their states).
bool ActivationSetsMode(ShapeKind kind);

// ---- texts -----------------------------------------------------------------

// "X := %.4f   -   %.4f" ... from the shape's bounds; "X := ", "Y := ",
// "Z := " for a plane, no shape, or a shape without bounds.
std::array<std::string, 3> ExtentLabels(const CGeometry* shape);
// "Dumped rays on last trace : %d / %.2f (lm)"
std::string DumpedRaysText(int64_t count, double flux);
// The transparency slider (0..100, 100 opaque) and the shape's alpha.
float AlphaFromSlider(int value);
int SliderFromAlpha(float alpha);

// ---- "Update" --------------------------------------------------------------

struct TTransformFields {
    std::string scale[3] = {"1.000", "1.000", "1.000"};
    std::string translate[3] = {"0.000", "0.000", "0.000"};
    std::string rotate[3] = {"0.000", "0.000", "0.000"};
    bool nonUniform = false;  // else scale X applies to all three axes
};
// Stores the fields as the shape's scale, translation and rotation and
// applies them once. A field beyond the float range, or a transform that
// would carry the shape beyond it, changes nothing: false and `error` says why.
bool ApplyTransformFields(CGeometry& shape, const TTransformFields& fields, std::string& error);

// ---- shapes from their dialogs ---------------------------------------------

struct TSphereFields {
    std::string center[3] = {"0", "0", "0"};
    std::string radius = "1.0";
};
struct TBoxFields {
    std::string center[3] = {"0", "0", "0"};
    std::string halfExtent[3] = {"1.00", "1.00", "1.00"};
};
struct TCylinderFields {
    std::string center[3] = {"0", "0", "0"};
    std::string halfHeight = "1.00";
    std::string radius = "1.00";
};

// The defaults, or the values of `current` when it is a shape of that kind:
// centres "%.2f", the sphere's radius "%.1f", the rest "%.2f".
TSphereFields SphereFieldsFor(const CGeometry* current);
TBoxFields BoxFieldsFor(const CGeometry* current);
TCylinderFields CylinderFieldsFor(const CGeometry* current);

// "Sphere with diameter := %.1f", "Box with sides x := %.1f y := %.1f
// z := %.1f", "Cylinder with height := %.1f and radius := %.1f": full sizes
// from the half sizes in the fields.
std::string SphereDescription(const TSphereFields& fields);
std::string BoxDescription(const TBoxFields& fields);
std::string CylinderDescription(const TCylinderFields& fields);

// The shapes the "Ok" buttons install; null, with `error` set, when a field
// is beyond the float range.
std::shared_ptr<CSphere> MakeSphere(const TSphereFields& fields, std::string& error);
std::shared_ptr<CBox> MakeBox(const TBoxFields& fields, std::string& error);
std::shared_ptr<CCylinder> MakeCylinder(const TCylinderFields& fields, std::string& error);
// The square plane of "Plane": half size 2.5 times the scene extent.
std::shared_ptr<CPlane> MakeScenePlane(double sceneExtent);
// The mesh of an OBJ file, or null when the reader refused it (it said why)
// or the file holds no triangle (said with `MeshWithoutTrianglesText`).
std::shared_ptr<CObjMesh> LoadMeshShape(const std::string& path);

// ---- "Trace and export" ------------------------------------------------------

// Checks an output chosen for a trace of the whole `type` file at
// `sourcePath`. False with `error` set: the output is the source itself
// (exact text), or the volume of the output's directory, with `freeBytes`
// free (-1: unknown), cannot hold the hit and dump files together (every ray
// of the source in one or the other, each with its header). False with
// `error` empty: the source could not be read (its reader said why). On
// true, `existing` lists the outputs that would be replaced.
bool CheckTraceExport(const std::string& sourcePath, RayFileType type, const std::string& hitPath, int64_t freeBytes,
                      std::string& error, std::vector<std::string>& existing);
