#pragma once
// Where the screen windows lie in the main window's area: Tile, Cascade and Arrange Icons,
// the place of a new window, and the windows' answer to a change of the area's size.
#include <QSize>

#include <cstdint>

// Arranges the windows (0 Cascade, 1 Tile horizontally, 2 Tile vertically, 3 Arrange icons)
// outside the action bracket; the menu action WinArrange brackets it.
void WinArrangeWindows(int16_t mode);
// A new window table remembers no arrangement.
void WinForgetArrangement();
// A new window too large for the area is made to fit it at its picture's shape, so that its
// title bar and buttons show.
void WinFitInside(int16_t index);
// Moves a new window back inside the area (it has no scroll bars) and into free room where the
// area has any, else off the corner of a window it would hide.
void WinKeepInside(int16_t index);
// The area changed its size from `before`: windows that Tile or Cascade left in place, or all
// of them while Auto Tile is on, are arranged again; others inside the area stay inside.
void WinAreaResized(QSize before);
