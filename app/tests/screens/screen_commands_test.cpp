// The screen windows' menu commands are found by the names of the menu items that run them:
// a name that is no item of the menus would leave its item doing nothing.
#include "screens/screen_services.h"
#include "shell/entry_points.h"
#include "shell/menus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ScreenCommands, EveryCommandIsAnItemOfTheMenus) {
    std::set<std::string> items;
    for (auto menus : {MnMainMenu(), MnPopups()})
        for (const TopMenuDef& menu : menus)
            for (const MenuItemDef& item : menu.items)
                if (item.name) items.insert(item.name);
    ScRegisterEntryPoints(true);
    const auto commands = WindowSide().commands();
    ScRegisterEntryPoints(false);
    ASSERT_FALSE(commands.empty());
    for (const MenuCommand& command : commands) EXPECT_TRUE(items.contains(command.item)) << command.item;
}
