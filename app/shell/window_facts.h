#pragma once
// What the menus show of one screen window and of all of them: the screen windows hand it
// over (entry_points.h) and a menu refresh reads it (menus.h).
struct WindowFacts {
    bool valid = false;  // an index 1..kMaxScreenWindows (WinIsValidIndex)
    bool used = false;   // WinIsUsed
    bool notMaximized = false;
    bool descrVisible = false;
    bool defaultSize = false;
    bool anyMinimized = false;
    bool anyNotMinimized = false;
};
