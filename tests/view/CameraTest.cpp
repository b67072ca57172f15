/*
 * Tests the process-wide camera: the isometric start rotation, the orthographic box fitted to a
 * viewport, folding pending mouse steps into the rotation quaternion, choosing the nearest hit
 * from a pick buffer, and the texture size for a view side. The fixture saves CameraRotation
 * before each TEST_F and restores it afterwards, zeroing both steps, because these tests change
 * globals that later tests read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/Matrix.h"
#include "view/Camera.h"

namespace {
// Restores the process-wide camera after each test.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = CameraRotation; }
    void TearDown() override {
        CameraRotation = saved_;
        CameraStepX = CameraStepY = 0;
    }

private:
    Quaternion saved_;
};

// Euclidean norm of all four components, used to check that a rotation is unit length.
double Length(const Quaternion& q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }
}  // namespace

TEST_F(CameraTest, StartsAtTheNormalisedIsometricPreset) {
    const Quaternion iso = IsometricCameraRotation();
    EXPECT_NEAR(Length(iso), 1.0, 1e-15);
    EXPECT_LT(iso.x, 0);
    EXPECT_NEAR(iso.z / iso.w, -0.8001031451912 / 0.3314135740355, 1e-12);
    // The saved user camera starts as the identity rotation.
    EXPECT_EQ(SavedUserCamera.w, 1.0);
    EXPECT_EQ(SavedUserCamera.x, 0.0);
}

// With extent 2 the shorter side spans -2..2 and the longer side is scaled by the aspect: 600 x
// 300 gives x in ±4, and 300 x 450 gives y in ±2·450/300 = ±3. A size of zero or below counts as
// 1, so 0 x 100 becomes 1 x 100 and y spans ±200 instead of dividing by zero.
TEST(CameraOrthoBox, WideTallSquareAndEmptyViewports) {
    struct Case {
        const char* name;
        int w, h;
        double left, right, bottom, top;
    };
    const Case cases[] = {
        {"square", 300, 300, -2, 2, -2, 2},
        {"wide widens x", 600, 300, -4, 4, -2, 2},
        {"tall stretches y", 300, 450, -2, 2, -3, 3},
        {"minimised: 0 x 0 counts as 1 x 1", 0, 0, -2, 2, -2, 2},
        {"no width yet", 0, 100, -2, 2, -200, 200},
        {"no height yet", 100, 0, -200, 200, -2, 2},
        {"negative sizes count as 1", -5, -7, -2, 2, -2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrthoBox box = CameraOrthoBox(2.0f, c.w, c.h);
        EXPECT_DOUBLE_EQ(box.left, c.left);
        EXPECT_DOUBLE_EQ(box.right, c.right);
        EXPECT_DOUBLE_EQ(box.bottom, c.bottom);
        EXPECT_DOUBLE_EQ(box.top, c.top);
        EXPECT_DOUBLE_EQ(box.zNear, -16);
        EXPECT_DOUBLE_EQ(box.zFar, 16);
        EXPECT_TRUE(std::isfinite(box.left) && std::isfinite(box.top));
    }
}

// With both steps zero nothing is folded in, so a rotation that is not unit length is not even
// normalised.
TEST_F(CameraTest, ZeroStepsLeaveTheRotationUntouched) {
    SetCameraRotation(0, 0, 3, 4);  // not unit length on purpose
    FoldCameraSteps();
    EXPECT_EQ(CameraRotation.z, 3.0);
    EXPECT_EQ(CameraRotation.w, 4.0);
}

// A 90-degree x step from the identity gives (sin 45°, 0, 0, cos 45°), that is x = w = √0.5, and
// both steps are reset to zero.
TEST_F(CameraTest, StepsTurnAfterTheCurrentRotationAndAreCleared) {
    SetCameraRotation(0, 0, 0, 1);
    CameraStepX = 90;
    FoldCameraSteps();
    EXPECT_EQ(CameraStepX, 0.0f);
    EXPECT_EQ(CameraStepY, 0.0f);
    EXPECT_NEAR(CameraRotation.x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(CameraRotation.w, std::sqrt(0.5), 1e-12);
    // Then 90 about y, applied after: the product y(90) * x(90).
    CameraStepY = 90;
    FoldCameraSteps();
    EXPECT_NEAR(CameraRotation.x, 0.5, 1e-12);
    EXPECT_NEAR(CameraRotation.y, 0.5, 1e-12);
    EXPECT_NEAR(CameraRotation.z, -0.5, 1e-12);
    EXPECT_NEAR(CameraRotation.w, 0.5, 1e-12);
    // Any non-zero step renormalises.
    SetCameraRotation(0, 0, 3, 4);
    // Even a step of 0.001 degrees normalises (0, 0, 3, 4) to unit length.
    CameraStepY = 1e-3f;
    FoldCameraSteps();
    EXPECT_NEAR(Length(CameraRotation), 1.0, 1e-12);
}

// Each seed gives 2000 pairs of steps drawn from -10 to 10 degrees in 0.01 steps (rng() % 2001 -
// 1000, over 100). Unit length and a unit axis are checked after all of them.
TEST_F(CameraTest, LongDragsKeepAUnitRotationWithAFiniteAngle) {
    // Thousands of small mouse steps: rounding must never leave a rotation
    // whose angle is NaN (a blank view).
    for (uint64_t seed = 0; seed < 20; ++seed) {
        std::mt19937_64 rng(seed);
        CameraRotation = IsometricCameraRotation();
        for (int i = 0; i < 2000; ++i) {
            CameraStepX = float(int(rng() % 2001) - 1000) / 100.0f;
            CameraStepY = float(int(rng() % 2001) - 1000) / 100.0f;
            FoldCameraSteps();
        }
        EXPECT_NEAR(Length(CameraRotation), 1.0, 1e-12) << "seed " << seed;
        Vector3d axis;
        const double angle = QuatToAngleAxisDeg(CameraRotation, axis);
        EXPECT_TRUE(std::isfinite(angle)) << "seed " << seed;
        EXPECT_NEAR(std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z), 1.0, 1e-12) << "seed " << seed;
    }
}

// Each record is a name count, a minimum depth, a maximum depth, then that many names. The result
// is the first name of the record with the smallest minimum depth, compared unsigned. In "nearest
// of three" depth 20 wins, giving its first name 3.
TEST(NearestPickName, Records) {
    struct Case {
        const char* name;
        int hits;
        std::vector<uint32_t> buffer;
        uint32_t expected;
    };
    const Case cases[] = {
        {"no hits", 0, {1, 5, 6, 7}, 0},
        {"one hit", 1, {1, 50, 60, 7}, 7},
        {"nearest of three", 3, {1, 50, 60, 7, 2, 20, 30, 3, 4, 1, 40, 45, 9}, 3},
        {"equal depths: the earlier wins", 2, {1, 20, 60, 7, 1, 20, 30, 8}, 7},
        {"nearest record has no names", 2, {1, 50, 60, 7, 0, 10, 20}, 0},
        {"depths compare unsigned", 2, {1, 0x80000000u, 1, 4, 1, 0x7fffffffu, 1, 5}, 5},
        {"deepest possible depth is never kept", 1, {1, 0xffffffffu, 0xffffffffu, 6}, 0},
        {"overflow count -1", -1, {1, 5, 6, 7}, 0},
        {"count beyond the buffer stops at its end", 9, {1, 50, 60, 7, 1, 40, 50, 8}, 8},
        {"names running past the buffer are not read", 2, {1, 50, 60, 7, 5, 1, 2, 9}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NearestPickName(c.hits, c.buffer.data(), c.buffer.size()), c.expected);
    }
    // A null buffer yields 0 even when one hit is claimed.
    EXPECT_EQ(NearestPickName(1, nullptr), 0u);
}

// The side is halved by integer division and then raised to a power of two, never below 2. 1025
// halves to 512 and stays 512, 1026 halves to 513 and becomes 1024, and 3 halves to 1 and becomes
// 2.
TEST(ViewTextureSize, SmallestPowerOfTwoNotBelowHalfTheSide) {
    const int cases[][2] = {{600, 512}, {1000, 512}, {1100, 1024}, {1024, 512}, {1025, 512}, {1026, 1024},
                            {3, 2},     {1, 2},      {0, 2},       {6, 4},      {-10, 2}};
    for (const auto& c : cases) EXPECT_EQ(ViewTextureSize(c[0]), c[1]) << "side " << c[0];
}
