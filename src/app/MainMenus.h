#pragma once
// The main window's menus, toolbar, accelerators and status-bar texts as
// data; the window builds itself from these tables in order. Labels and
// help texts are the program's own and go through the translation lookup
// when the window uses them.
#include <optional>
#include <string>
#include <vector>

#include "app/Commands.h"

enum class ItemKind { Normal, Radio, Check, Separator };

struct MenuItemDef {
    CommandId id;
    const char* label;  // "\t" separates the accelerator text
    const char* help;
    ItemKind kind;
    bool enabledAtStart;
};

struct MenuDef {
    const char* title;
    std::vector<MenuItemDef> items;
};

// The seven menus in the order of the menu bar.
const std::vector<MenuDef>& MainMenus();

struct ToolDef {
    CommandId id;
    ItemKind kind;          // Normal, Check or Separator
    const char* shortHelp;  // the tooltip, mostly empty
    bool toggledAtStart;
    bool enabledAtStart;
};

// The toolbar from left to right, separators included.
const std::vector<ToolDef>& MainToolbar();

// Key codes of the accelerator table, independent of the toolkit.
enum class AccelKey { F12, LetterI };
struct AcceleratorDef {
    AccelKey key;
    bool upperCase;  // the key code of the capital letter
    bool shift;
    CommandId id;
};

// F12 for the gallery and the letter i for the intensity readout. The
// toolkit matches letters by their capital key code, and Shift+I (or Caps
// Lock) brings its own code: both letters and Shift+I are in the table.
const std::vector<AcceleratorDef>& ViewAccelerators();

// The "Video settings" item shown selected for a budget read at start-up:
// Low up to 250000, Middle below 1000000, High from there on.
CommandId VideoItemForBudget(int budget);
// The budget each video item sets.
int BudgetForVideoItem(CommandId id);

// The status-bar text for the tool under the mouse (ID_Toolbar for none: the
// mouse left the toolbar). No value: the text stays as it is. `dataSetKind`
// is 0 with no current data set.
std::optional<std::string> ToolStatusTextFor(CommandId tool, int dataSetKind);
// The status-bar text before any tool was hovered.
extern const char* const InitialStatusText;

// The file-type filter and title of the open-file dialogs.
extern const std::string OpenFileWildcard;
extern const char* const OpenFileMessage;
