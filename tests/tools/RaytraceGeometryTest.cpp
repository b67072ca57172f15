/*
 * Tests the helpers behind the ray-trace geometry dialog. It covers how text fields are read,
 * which transform controls each shape kind enables, how shapes are built from fields or prefilled
 * into them, how transform fields update a shape, and how a mesh file is refused. Most tests run
 * under ScopedGermanLocale to show that numbers are read and written with a point whatever the
 * locale. A value outside the float range makes a builder or ApplyTransformFields fail with an
 * error string and leave the shape as it was.
 */
#include "tools/RaytraceGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/Fakes.h"
#include "tools/FilterPanelFields.h"

TEST(RaytraceGeometry, FieldsReadTheirLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    // Only the leading number counts: "1.5.2" reads 1.5, "3-4" reads 3 and "7mm" reads 7. Text
    // with no number, "inf", "-nan" and an underflow such as "1e-400" all read 0. "1e" stops
    // before its incomplete exponent and reads 1.
    const Case cases[] = {
        {"", 0},       {"-", 0},  {"--1", 0}, {"1.5.2", 1.5}, {"2", 2},   {"-0.25", -0.25}, {".5", 0.5}, {"3-4", 3},
        {"1e3", 1000}, {"1e", 1}, {"inf", 0}, {"-nan", 0},    {"abc", 0}, {"1e-400", 0},    {"7mm", 7},
    };
    // Under a locale with a decimal comma, the point still separates the decimals.
    ScopedGermanLocale german;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ReadFieldDouble(c.text), c.value);
    }
    // Forty nines read as 1e40, a finite double that FitsFloat rejects because it exceeds the
    // float range.
    const std::string forty(40, '9');
    EXPECT_DOUBLE_EQ(ReadFieldDouble(forty), 1e40);
    EXPECT_FALSE(FitsFloat(ReadFieldDouble(forty)));
}

TEST(RaytraceGeometry, EnableTable) {
    struct Case {
        const char* name;
        bool enable, uniformOnly, noScale, nonUniform;
        bool radio, force, sx, sy, sz, translate, rotate, others;
    };
    // Columns follow the struct: four inputs (enable, uniformOnly, noScale, nonUniform), then the
    // expected states. Uniform scaling enables only the first scale field. A sphere or cylinder
    // forces uniform scale and loses rotation. A plane has no scale at all. With no shape, every
    // control is off.
    const Case cases[] = {
        {"mesh or box, uniform", true, false, false, false, true, false, true, false, false, true, true, true},
        {"mesh or box, non-uniform", true, false, false, true, true, false, true, true, true, true, true, true},
        {"sphere or cylinder", false, true, false, true, false, true, true, false, false, true, false, true},
        {"plane", false, false, true, true, false, true, false, false, false, true, true, true},
        {"no shape", false, false, false, true, false, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTransformControls s = TransformControlStates(c.enable, c.uniformOnly, c.noScale, c.nonUniform);
        EXPECT_EQ(s.scalingMode, c.radio);
        EXPECT_EQ(s.forceUniform, c.force);
        EXPECT_EQ(s.scale[0], c.sx);
        EXPECT_EQ(s.scale[1], c.sy);
        EXPECT_EQ(s.scale[2], c.sz);
        EXPECT_EQ(s.translate, c.translate);
        EXPECT_EQ(s.rotate, c.rotate);
        EXPECT_EQ(s.others, c.others);
    }
    using M = std::array<bool, 3>;
    // For each shape kind, TransformModeFor yields the first three inputs of its table row; a
    // sphere, for example, gives {false, true, false}.
    EXPECT_EQ(TransformModeFor(ShapeKind::Mesh), (M{true, false, false}));
    EXPECT_EQ(TransformModeFor(ShapeKind::Box), (M{true, false, false}));
    EXPECT_EQ(TransformModeFor(ShapeKind::Sphere), (M{false, true, false}));
    EXPECT_EQ(TransformModeFor(ShapeKind::Cylinder), (M{false, true, false}));
    EXPECT_EQ(TransformModeFor(ShapeKind::Plane), (M{false, false, true}));
    EXPECT_EQ(TransformModeFor(ShapeKind::None), (M{false, false, false}));
    // Box and Cylinder do not set the mode on activation, while Sphere, Mesh and Plane do.
    EXPECT_FALSE(ActivationSetsMode(ShapeKind::Box));
    EXPECT_FALSE(ActivationSetsMode(ShapeKind::Cylinder));
    EXPECT_TRUE(ActivationSetsMode(ShapeKind::Sphere));
    EXPECT_TRUE(ActivationSetsMode(ShapeKind::Mesh));
    EXPECT_TRUE(ActivationSetsMode(ShapeKind::Plane));
}

TEST(RaytraceGeometry, TextsAreWrittenWithoutTheLocale) {
    ScopedGermanLocale german;
    CSphere sphere({0, 0, 5}, 2);
    // A sphere of radius 2 centred at z = 5 spans 3 to 7 along Z, written with four decimals and a
    // point.
    EXPECT_EQ(ExtentLabels(&sphere),
              (std::array<std::string, 3>{"X := -2.0000   -   2.0000", "Y := -2.0000   -   2.0000",
                                          "Z := 3.0000   -   7.0000"}));
    CPlane plane(10);
    const std::array<std::string, 3> empty{"X := ", "Y := ", "Z := "};
    // A plane, no shape and a mesh without vertices all give the bare prefixes.
    EXPECT_EQ(ExtentLabels(&plane), empty);
    EXPECT_EQ(ExtentLabels(nullptr), empty);
    CObjMesh mesh;
    EXPECT_EQ(ExtentLabels(&mesh), empty);
    EXPECT_EQ(DumpedRaysText(12, 3.5), "Dumped rays on last trace : 12 / 3.50 (lm)");
    EXPECT_EQ(DumpedRaysText(0, 0), "Dumped rays on last trace : 0 / 0.00 (lm)");
    EXPECT_FLOAT_EQ(AlphaFromSlider(37), 0.37f);
    // The slider value is truncated, not rounded, so 0.999 gives 99.
    EXPECT_EQ(SliderFromAlpha(0.999f), 99);
    EXPECT_EQ(SliderFromAlpha(1.0f), 100);
    // The round trip of 37 comes back as 36 when 0.37f times 100 falls just below 37, so the
    // expected value is computed the same way.
    EXPECT_EQ(SliderFromAlpha(AlphaFromSlider(37)), 37 - (AlphaFromSlider(37) * 100.0 < 37 ? 1 : 0));
}

TEST(RaytraceGeometry, ShapesFromTheirFields) {
    ScopedGermanLocale german;
    std::string error;
    TSphereFields s;
    // Unset fields keep their defaults; only the centre's Z and the radius are given.
    s.center[2] = "5";
    s.radius = "2";
    const auto sphere = MakeSphere(s, error);
    ASSERT_TRUE(sphere);
    EXPECT_EQ((std::array<float, 3>{sphere->boundsMin[0], sphere->boundsMin[1], sphere->boundsMin[2]}),
              (std::array<float, 3>{-2, -2, 3}));
    EXPECT_EQ((std::array<float, 3>{sphere->boundsMax[0], sphere->boundsMax[1], sphere->boundsMax[2]}),
              (std::array<float, 3>{2, 2, 7}));

    TBoxFields b;
    b.halfExtent[0] = "1";
    b.halfExtent[1] = "2";
    b.halfExtent[2] = "3";
    // The description gives full sides, twice each half extent, so 1, 2 and 3 become 2.0, 4.0 and
    // 6.0.
    EXPECT_EQ(BoxDescription(b), "Box with sides x := 2.0 y := 4.0 z := 6.0");
    const auto box = MakeBox(b, error);
    ASSERT_TRUE(box);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(box->boundsMin[i], -float(i + 1));
        EXPECT_FLOAT_EQ(box->boundsMax[i], float(i + 1));
    }

    TCylinderFields c;
    c.halfHeight = "2";
    c.radius = "0.5";
    EXPECT_EQ(CylinderDescription(c), "Cylinder with height := 4.0 and radius := 0.5");
    const auto cylinder = MakeCylinder(c, error);
    ASSERT_TRUE(cylinder);
    // A half height of 2 puts the caps at z = 2 and z = -2, and each cap plane's d is the opposite
    // sign of its height.
    EXPECT_DOUBLE_EQ(cylinder->topCenter.z, 2);
    EXPECT_DOUBLE_EQ(cylinder->bottomCenter.z, -2);
    EXPECT_DOUBLE_EQ(cylinder->topPlane.d, -2);
    EXPECT_DOUBLE_EQ(cylinder->bottomPlane.d, 2);
    const float low[3] = {-0.5f, -0.5f, -2}, high[3] = {0.5f, 0.5f, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(cylinder->boundsMin[i], low[i]);
        EXPECT_FLOAT_EQ(cylinder->boundsMax[i], high[i]);
    }

    // Empty fields read 0: a flat box, a sphere of radius 0; installed all the same.
    TBoxFields flat;
    flat.halfExtent[1] = "";
    EXPECT_TRUE(MakeBox(flat, error));
    TSphereFields point;
    point.radius = "";
    // The empty radius reads 0, so the diameter is 0.0.
    EXPECT_EQ(SphereDescription(point), "Sphere with diameter := 0.0");

    // Beyond the float range: nothing is built.
    TSphereFields huge;
    huge.radius = std::string(40, '9');
    // The error is cleared first, so the check below sees only this builder's text.
    error.clear();
    EXPECT_FALSE(MakeSphere(huge, error));
    // The refusal appends the offending field text to ValueOutOfRangeText.
    EXPECT_EQ(error, ValueOutOfRangeText + huge.radius);
    TBoxFields far;
    // Each value fits a float on its own, but the box reaches 3e38 + 3e38 = 6e38, beyond the float
    // range, so the shape as a whole is refused.
    far.center[0] = "3e38";
    far.halfExtent[0] = "3e38";
    EXPECT_FALSE(MakeBox(far, error));
    EXPECT_EQ(error, ShapeOutOfRangeText);
}

TEST(RaytraceGeometry, PrefillFromAShapeOfTheSameKindOnly) {
    ScopedGermanLocale german;
    CSphere sphere({1, 2, 3}, 0.26);
    // Centres are given with two decimals and the radius with one, so 0.26 becomes "0.3" and the
    // description doubles that text to 0.6.
    const TSphereFields s = SphereFieldsFor(&sphere);
    EXPECT_EQ(s.center[0], "1.00");
    EXPECT_EQ(s.center[1], "2.00");
    EXPECT_EQ(s.center[2], "3.00");
    EXPECT_EQ(s.radius, "0.3");
    EXPECT_EQ(SphereDescription(s), "Sphere with diameter := 0.6");

    // A sphere is not a box, so the box fields keep their defaults: centre "0", half extent
    // "1.00".
    const TBoxFields b = BoxFieldsFor(&sphere);
    EXPECT_EQ(b.center[0], "0");
    EXPECT_EQ(b.halfExtent[0], "1.00");
    // Without a shape, the sphere radius defaults to "1.0".
    EXPECT_EQ(SphereFieldsFor(nullptr).radius, "1.0");

    CBox box({0.5, 0, 0}, {1, 2, 3});
    EXPECT_EQ(BoxFieldsFor(&box).center[0], "0.50");
    EXPECT_EQ(BoxFieldsFor(&box).halfExtent[2], "3.00");
    CCylinder cylinder({0, 0, 1}, 0.5, 2);
    EXPECT_EQ(CylinderFieldsFor(&cylinder).center[2], "1.00");
    EXPECT_EQ(CylinderFieldsFor(&cylinder).halfHeight, "2.00");
    EXPECT_EQ(CylinderFieldsFor(&cylinder).radius, "0.50");
    // A sphere does not prefill a cylinder either, so the radius stays at its "1.00" default.
    EXPECT_EQ(CylinderFieldsFor(&sphere).radius, "1.00");
}

TEST(RaytraceGeometry, EachUpdateAppliesOneIncrement) {
    CSphere sphere({0, 0, 0}, 1);
    TTransformFields twice;
    twice.scale[0] = "2";
    twice.scale[1] = twice.scale[2] = "7";  // ignored with uniform scale
    std::string error;
    // Each call multiplies by the fields rather than setting an absolute scale, so radius 1
    // becomes 2 and then 4.
    ASSERT_TRUE(ApplyTransformFields(sphere, twice, error));
    ASSERT_TRUE(ApplyTransformFields(sphere, twice, error));
    EXPECT_DOUBLE_EQ(sphere.radius, 4);

    CBox box;
    TTransformFields nonUniform;
    nonUniform.nonUniform = true;
    nonUniform.scale[0] = "1";
    nonUniform.scale[1] = "2";
    nonUniform.scale[2] = "3";
    nonUniform.translate[2] = "10";
    // The default box spans -1 to 1. Scale 3 along Z gives -3 to 3, and the translation of 10
    // gives 7 to 13.
    ASSERT_TRUE(ApplyTransformFields(box, nonUniform, error));
    EXPECT_FLOAT_EQ(box.boundsMax[1], 2);
    EXPECT_FLOAT_EQ(box.boundsMin[2], 7);
    EXPECT_FLOAT_EQ(box.boundsMax[2], 13);

    // The plane of the new user's road: 90 degrees about X, then 10 along Z.
    CPlane plane(5);
    TTransformFields turn;
    turn.rotate[0] = "90";
    turn.translate[2] = "10";
    ASSERT_TRUE(ApplyTransformFields(plane, turn, error));
    Vector4d exit;
    // A ray from (0.3, 0.2, 0) travelling along +Z meets the turned and shifted plane at z = 10.
    ASSERT_TRUE(plane.Intersect(exit, MakeTraceRay({0.3, 0.2, 0, 1}, {0, 0, 1, 0}, false)));
    EXPECT_NEAR(exit.z, 10, 1e-9);
}

TEST(RaytraceGeometry, AnUpdateBeyondTheFloatRangeChangesNothing) {
    struct Case {
        const char* name;
        TTransformFields fields;
    };
    // Builds a TTransformFields with one field changed from its defaults.
    auto with = [](auto edit) {
        TTransformFields f;
        edit(f);
        return f;
    };
    // The third row fits a float by itself, but 1e38 times the half extent of 100 gives 1e40
    // bounds.
    const Case cases[] = {
        {"40 digits of scale", with([](TTransformFields& f) { f.scale[0] = std::string(40, '9'); })},
        {"40 digits of translation", with([](TTransformFields& f) { f.translate[1] = std::string(40, '9'); })},
        {"a scale that carries the bounds beyond", with([](TTransformFields& f) { f.scale[0] = "1e38"; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBox box({0, 0, 0}, {100, 100, 100});
        // The copy taken before the update is the reference that every bound and scale must still
        // match.
        CBox before = box;
        std::string error;
        EXPECT_FALSE(ApplyTransformFields(box, c.fields, error));
        EXPECT_FALSE(error.empty());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(box.boundsMin[i], before.boundsMin[i]);
            EXPECT_EQ(box.boundsMax[i], before.boundsMax[i]);
            EXPECT_EQ(box.scale[i], before.scale[i]);
        }
        // The half extent stays 100, so a refused update leaves no partial scale behind.
        EXPECT_EQ(box.halfExtents[0], 100);
    }
}

TEST(RaytraceGeometry, ARefusedMeshIsNoShape) {
    TempDir dir;
    const std::string good = dir.File("two.obj");
    // Four vertices and two triangles that share the edge 2-3, spanning 0 to 1 in X and Y.
    WriteBytes(good, "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
    RecordingMessages messages;
    const auto mesh = LoadMeshShape(good);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->FaceCount(), 2);
    EXPECT_EQ(ExtentLabels(mesh.get())[0], "X := 0.0000   -   1.0000");
    EXPECT_TRUE(messages.Texts().empty());

    // Each refused with one message that names the file; the caller keeps
    // the shape it had.
    struct Case {
        const char* name;
        std::string bytes;  // none: the file is missing
        std::string says;
    };
    // Each row must produce exactly one message that contains both the file's path and the row's
    // text. "missing" and "empty" share empty bytes and differ only in whether the file is
    // written.
    const Case cases[] = {
        {"face beyond the vertices", "v 0 0 0\nf 1 2 3\n", "Line 2"},
        {"missing", "", "could not be opened"},
        {"empty", "", MeshWithoutTrianglesText},
        {"binary",
         std::string("\x7f"
                     "ELF\0\0\x01\x02v 1 2\0\xff\xfe",
                     16),
         MeshWithoutTrianglesText},
        {"garbage text", "lorem ipsum\nnothing of a mesh\n", MeshWithoutTrianglesText},
        {"vertices but no face", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\n", MeshWithoutTrianglesText},
        {"only comments and groups", "# made by hand\ng part\no body\nusemtl steel\n", MeshWithoutTrianglesText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".obj");
        // The "missing" row skips the write, so no file exists at its path.
        if (std::string(c.name) != "missing") WriteBytes(path, c.bytes);
        RecordingMessages refused;
        EXPECT_FALSE(LoadMeshShape(path));
        ASSERT_EQ(refused.Texts().size(), 1u);
        const std::string text = refused.Texts()[0];
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}
