#pragma once
// F1 on an open menu of the main window: which menu and item are highlighted, and the help
// context id of that item, found by its caption as the menu bar shows it.
#include <cstdint>

class QMenuBar;
class QString;

// 0 no menu open; 1 a menu of the bar is open; 2 the bar holds an item without text.
// top and item are positions from 0, -1 when not found.
int MnFindHighlighted(int16_t& top, int16_t& item);
int32_t MnItemHelpId(int16_t top, int16_t item);

// The same on a given menu bar (tests).
int MnFindHighlightedIn(QMenuBar* bar, int16_t& top, int16_t& item);
int32_t MnItemHelpIdIn(QMenuBar* bar, int16_t top, int16_t item);
// The help id of an item by the texts of its top menu and of the item.
int32_t MnHelpIdByText(const QString& topText, const QString& itemText);
