/*
 * Checks the tables that the menus, the toolbar, the view's accelerators and the camera presets
 * are built from. These are: placement of each command, the video item chosen from the ray budget
 * and back, status texts of hovered tools, the intensity key entries, unit-length camera
 * quaternions with known turns, and the open-file dialog's filter string.
 */
#include "app/MainMenus.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "app/CameraPresets.h"
#include "view/Camera.h"

// Multisets keep duplicates, so a command placed twice fails just as a missing one does. Every id
// below ID_Toolbar is expected to be placed.
TEST(MainMenus, EveryCommandWithAPlaceAppearsOnceAsMenuItemOrTool) {
    std::multiset<CommandId> items;
    for (const MenuDef& menu : MainMenus())
        for (const MenuItemDef& item : menu.items)
            if (item.kind != ItemKind::Separator) items.insert(item.id);
    std::multiset<CommandId> tools;
    for (const ToolDef& tool : MainToolbar())
        if (tool.kind != ItemKind::Separator) tools.insert(tool.id);
    for (int i = 0; i < ID_Toolbar; ++i) {
        const auto id = CommandId(i);
        // "About" is both the last menu item and the last tool.
        const size_t expected = id == ID_About ? 2 : 1;
        EXPECT_EQ(items.count(id) + tools.count(id), expected) << CommandName(id);
    }
    // 7 menus and 21 tools, separators left out.
    EXPECT_EQ(MainMenus().size(), 7u);
    EXPECT_EQ(tools.size(), 21u);
}

TEST(MainMenus, VideoItemFollowsTheBudgetReadAtStartUp) {
    const struct {
        int budget;
        CommandId item;
    } cases[] = {{100000, ID_VideoLow},    {250000, ID_VideoLow},    {250001, ID_VideoMiddle},
                 {500000, ID_VideoMiddle}, {999999, ID_VideoMiddle}, {1000000, ID_VideoHigh}};
    for (const auto& c : cases) EXPECT_EQ(VideoItemForBudget(c.budget), c.item) << c.budget;
    // What each item writes selects that item again after a restart.
    for (CommandId item : {ID_VideoLow, ID_VideoMiddle, ID_VideoHigh})
        EXPECT_EQ(VideoItemForBudget(BudgetForVideoItem(item)), item) << CommandName(item);
}

TEST(MainMenus, StatusTextOfTheHoveredTool) {
    // The second argument picks among a tool's texts. Export has texts at 1 and 2 but not at 0,
    // About has none at 1, and ID_Toolbar has one at 0.
    EXPECT_EQ(ToolStatusTextFor(ID_Toolbar, 0), "KORVA");
    EXPECT_EQ(ToolStatusTextFor(ID_Export, 1), "Export the current filter to file.");
    EXPECT_EQ(ToolStatusTextFor(ID_Export, 2), "Save to eulumdat file.");
    EXPECT_EQ(ToolStatusTextFor(ID_Export, 0), std::nullopt);
    EXPECT_EQ(ToolStatusTextFor(ID_About, 1), std::nullopt);
    EXPECT_EQ(ToolStatusTextFor(ID_ShowFarFieldTools, 0), "Show the far-field tools.");
    // Every other tool must have a text at index 0.
    for (const ToolDef& tool : MainToolbar())
        if (tool.kind != ItemKind::Separator && tool.id != ID_About && tool.id != ID_Export) {
            EXPECT_TRUE(ToolStatusTextFor(tool.id, 0).has_value()) << CommandName(tool.id);
        }
}

TEST(MainMenus, IntensityKeyAnswersLowerUpperAndShiftedLetter) {
    int letters = 0, shifted = 0, upper = 0;
    for (const AcceleratorDef& a : ViewAccelerators()) {
        if (a.key != AccelKey::LetterI) continue;
        EXPECT_EQ(a.id, ID_IntensityKey);
        ++letters;
        shifted += a.shift;
        upper += a.upperCase;
    }
    EXPECT_EQ(letters, 3);
    EXPECT_EQ(shifted, 1);
    EXPECT_EQ(upper, 2);
}

TEST(CameraPresets, UnitQuaternionsAndKnownTurns) {
    // Rotating a vector by q: q v q*.
    auto rotate = [](const Quaternion& q, double x, double y, double z) {
        // v' = v + 2w(u x v) + 2 u x (u x v)
        const double ux = q.x, uy = q.y, uz = q.z;
        // c is u × v, the cross product of the quaternion's vector part with the input.
        const double cx = uy * z - uz * y, cy = uz * x - ux * z, cz = ux * y - uy * x;
        return std::array<double, 3>{x + 2 * (q.w * cx + uy * cz - uz * cy), y + 2 * (q.w * cy + uz * cx - ux * cz),
                                     z + 2 * (q.w * cz + ux * cy - uy * cx)};
    };
    for (CommandId id : {ID_CameraIsometric, ID_CameraTop, ID_CameraBottom, ID_CameraLeft, ID_CameraRight,
                         ID_CameraFront, ID_CameraBack}) {
        const auto q = CameraPreset(id);
        ASSERT_TRUE(q.has_value()) << CommandName(id);
        // Squared norm equal to 1 within 1e-12, so applying a preset does not scale the view.
        EXPECT_NEAR(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w, 1.0, 1e-12) << CommandName(id);
    }
    EXPECT_FALSE(CameraPreset(ID_Quit).has_value());
    const Quaternion top = *CameraPreset(ID_CameraTop);
    // w = 1 on a unit quaternion means no rotation: the top view is the unturned camera.
    EXPECT_DOUBLE_EQ(top.w, 1.0);
    // Bottom turns +z over to -z.
    const auto bottomZ = rotate(*CameraPreset(ID_CameraBottom), 0, 0, 1);
    EXPECT_NEAR(bottomZ[2], -1.0, 1e-9);
    const Quaternion iso = *CameraPreset(ID_CameraIsometric);
    const Quaternion start = IsometricCameraRotation();
    // The isometric preset must match the rotation the camera starts with; x and w are compared.
    EXPECT_DOUBLE_EQ(iso.x, start.x);
    EXPECT_DOUBLE_EQ(iso.w, start.w);
}

TEST(MainMenus, OpenFileWildcardListsEveryFormat) {
    // The string is a list of label|pattern pairs: first the combined groups, then each format on
    // its own. It is compared exactly, so any change to a label or pattern breaks this test.
    EXPECT_EQ(OpenFileWildcard,
              "All supported files|*.dis;*.dat;*.src;*.ray;*.txt;*.ldt;*.ttl;*.ies|"
              "All supported ray files|*.dis;*.dat;*.src;*.ray;*.txt|"
              "All supported far-field files|*.ldt;*.ttl;*.ies|"
              "ASAP files (*.dis)|*.dis|Zemax files (*.dat)|*.dat|Tracepro files (*.src)|*.src|"
              "Lucidshape files (*.ray)|*.ray|Speos files (*.ray)|*.ray|LightTools files (*.txt)|*.txt|"
              "Eulum files (*.ldt)|*.ldt|Import form TTL files (*.ttl)|*.ttl|Import from IES files (*.ies)|*.ies");
}
