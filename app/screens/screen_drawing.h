#pragma once
// What every screen window shares, fetched screen or picture file: the screen slot with
// its date, colours and palette per window number, the window made for a picture, and the
// drawing of a window, which ends every layout.
#include <QString>

#include <array>
#include <cstdint>

struct WindowPosition;

struct ScreenSlotType {
    int16_t Index = 0;
    int16_t Number = 0;
    double FileDate = 0;
    int32_t ColBg = 0xFFFFFF;
    int32_t ColMg = 0xFFFFFF;
    int32_t ColFg = 0;
    int32_t ColTx = 0;
    int16_t PalNr = 0;
};

// Slots 1..100 by window number.
extern std::array<ScreenSlotType, 101> ScreenSlots;
// The defaults a new slot takes are the [Screen] record, ScreenSettings.

// The fixed colours every drawing gives a window and the defaults.
inline constexpr int32_t kScreenBackground = 13553614;  // RGB 206, 207, 206

ScreenSlotType* ScSlot(int16_t index);
void ScSlotInit(ScreenSlotType& slot, int16_t index);
double ScFileDate(int16_t index);
void ScSetFileDate(int16_t index, double date);

// A kind-2 window for a picture whose natural size is the position's default size; 0 when
// none was made.
int16_t ScWinGet(int16_t subKind, const WindowPosition& position);
void ScSelectForm(int16_t index);
void ScCloseForm(int16_t index);
bool DrawScreenWindow(int16_t index);
bool ScFontExists(const QString& name);
