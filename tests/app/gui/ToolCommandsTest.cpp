// The table of tool windows and dialogs, read without opening any of them:
// every row is reachable, has a rule for when it may be used and a way to
// make its window.
#include <gtest/gtest.h>

#include <set>

#include "app/CommandStates.h"
#include "app/MainMenus.h"
#include "app/gui/ToolCommands.h"

namespace {
bool HasMenuItemOrTool(CommandId id) {
    for (const MenuDef& menu : MainMenus())
        for (const MenuItemDef& item : menu.items)
            if (item.kind != ItemKind::Separator && item.id == id) return true;
    for (const ToolDef& tool : MainToolbar())
        if (tool.kind != ItemKind::Separator && tool.id == id) return true;
    return false;
}
}  // namespace

TEST(ToolCommands, EveryRowHasAMenuPlaceAnEnableRuleAndAFactory) {
    ASSERT_FALSE(ToolCommands().empty());
    std::set<CommandId> seen;
    for (const ToolCommand& row : ToolCommands()) {
        SCOPED_TRACE(CommandName(row.id));
        EXPECT_TRUE(seen.insert(row.id).second) << "one row per command";
        EXPECT_NE(row.open, nullptr);
        EXPECT_EQ(HasMenuItemOrTool(row.id), row.hasMenuPlace);
        // A command that a menu item or tool sends is enabled by a rule of
        // ComputeCommandStates, or always.
        if (row.hasMenuPlace) {
            EXPECT_TRUE(DataDependentCommands().count(row.id) != 0 || AlwaysEnabledCommands().count(row.id) != 0);
        }
    }
}
