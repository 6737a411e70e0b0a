/*
 * Holds one slot of colours, palette and file date per screen window number and ties it to the
 * window table. ScWinGet allocates and creates a kind-2 window, seeds its slot from ScreenSettings
 * and then loads the window's form, or reuses a form that is already loaded. DrawScreenWindow runs
 * after that: it copies the stored picture into the shown box and refreshes caption, status strip
 * and description. ScSlot only finds a slot for a screen window, so the other calls do nothing for
 * other kinds.
 */
#include "screens/screen_drawing.h"

#include "gdi/fonts.h"
#include "screens/picture_box_drawing.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/date_text.h"
#include "shell/message_service.h"
#include "shell/status_bar.h"
#include "text_ids.h"

// With 101 entries, window numbers 1..100 index the array directly, and ScSlot never returns
// element 0.
std::array<ScreenSlotType, 101> ScreenSlots;

namespace {
MfScreen* gActiveScreenWindow = nullptr;
}

ScreenSlotType* ScSlot(int16_t index) {
    // Any other kind maps to number 0, which fails the range test, so a sweep window gets nullptr.
    const int16_t number = WinKind(index) == WindowScreen ? WinNumber(index) : 0;
    return number >= 1 && number <= 100 ? &ScreenSlots[size_t(number)] : nullptr;
}

void ScSlotInit(ScreenSlotType& slot, int16_t index) {
    const ScreenSettingsType& d = ScreenSettings;
    // The reset drops whatever the slot's previous window left there before the defaults are
    // copied in.
    slot = ScreenSlotType{};
    slot.ColBg = d.ColBg;
    slot.ColMg = d.ColMg;
    slot.ColFg = d.ColFg;
    slot.ColTx = d.ColTx;
    slot.PalNr = d.PalNr;
    slot.Index = index;
    slot.Number = WinNumber(index);
    slot.FileDate = OleDateNow();
}

double ScFileDate(int16_t index) {
    const ScreenSlotType* slot = ScSlot(index);
    // A window without a slot reads as date 0.
    return slot ? slot->FileDate : 0;
}

void ScSetFileDate(int16_t index, double date) {
    if (ScreenSlotType* slot = ScSlot(index)) slot->FileDate = date;
}

int16_t ScWinGet(int16_t subKind, const WindowPosition& position) {
    const int16_t index = WinAllocate(WindowScreen, subKind);
    // A failed allocation returns 0 before anything is created or seeded.
    if (index == 0) return 0;
    WinCreate(index, WindowScreen, subKind, position);
    ScSlotInit(ScreenSlots[size_t(WinNumber(index))], index);
    MfScreen* form = ScreenForm(WinNumber(index));
    if (!form) {
        // The entry is closed again and the caller gets 0, as for a failed allocation.
        WinCloseOnError(index, QStringLiteral("ScWinGet"), 7, QString());
        return 0;
    }
    if (!form->isLoaded()) {
        form->load();
    } else {
        // The reused oldest window takes the new content and, as a new window would, becomes
        // the active one: what follows (File > Convert's save and close) acts on it.
        form->Tag = QString::number(index);
        WinSetActiveIndex(index);
    }
    return index;
}

void ScSelectForm(int16_t index) { gActiveScreenWindow = ScreenForm(WinNumber(index)); }

// The record is freed even when the number has no form.
void ScCloseForm(int16_t index) {
    if (MfScreen* form = ScreenForm(WinNumber(index))) form->unload();
    WinFreeRecord(index);
}

bool DrawScreenWindow(int16_t index) {
    // An undrawn window changes nothing and returns false.
    if (!WinIsDrawn(index)) return false;
    MfScreen* form = WinForm(index);
    ScreenSlotType* slot = ScSlot(index);
    if (!form || !slot) return false;
    WinShowBusyText(index, txt::StatusDrawing);
    // Every drawing sets these, so the defaults and the settings file follow them.
    slot->ColBg = ScreenSettings.ColBg = kScreenBackground;
    slot->ColTx = ScreenSettings.ColTx = 0;
    slot->ColFg = ScreenSettings.ColFg = 0;
    PictureBox& shown = form->PbGraph->box();
    shown.backColor = gdi::ColorRef(WinBackColour(index));
    PbCopyPicture(form->PbDefGraph, shown, true);
    // Palette 1 inverts only the shown copy; PbDefGraph keeps the stored picture.
    if (slot->PalNr == 1) PbInvertGrey(shown);
    shown.refresh();
    form->PbGraph->show();
    // Updates come back on only once the picture is in place and the window is shown.
    form->setUpdatesEnabled(true);
    WinSetCaption(index);
    SstUpdate(index);
    SstApplyColours(index);
    DescrUpdate(index);
    DescrApplyColours(index);
    StatusReady();
    return true;
}

bool ScFontExists(const QString& name) { return gdi::fontInstalled(name); }
