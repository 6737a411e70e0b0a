/*
 * Keeps the table of screen and trace windows: slots 1..kMaxScreenWindows of Windows, where slot 0
 * is never used, plus the active index and SelectedWindows, whose slot 0 is a count. Accessors
 * check the index and whether the slot is in use, and return 0 or an empty value otherwise. Index
 * 0 often means every window. A window comes into being through WinAllocate, which picks a number
 * and a slot, and then WinCreate, which fills the record. Closing goes through WinAskSave, then
 * WinCloseWindow, which closes the form and frees the record. Menu actions run their work inside
 * the status bar's action bracket.
 */
#include "screens/window_table.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <tuple>
#include <vector>

#include "instrument/connections.h"
#include "screens/description_pane.h"
#include "screens/palettes.h"
#include "screens/picture_box.h"
#include "screens/picture_box_drawing.h"
#include "screens/screen_drawing.h"
#include "screens/screen_rendering.h"
#include "screens/screen_window.h"
#include "screens/table_graph.h"
#include "shell/dialog_stack.h"
#include "shell/file_menu.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/message_service.h"
#include "shell/settings_file.h"
#include "shell/startup.h"
#include "shell/tooltips.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "text_ids.h"
#include "shell/value_format.h"

// Indexed 1..kMaxScreenWindows; slot 0 exists only so indexes match slots, and loops skip it.
std::array<WindowType, kMaxScreenWindows + 1> Windows;
int16_t ActiveWindowIndex = 0;
int16_t LastCreatedWindow = 0;
int16_t ActivatingWindow = -1;
bool RelayoutWaiting = false;
int16_t RelayoutTicks = 0;
// Slot 0 is the count of window indexes that follow in slots 1..count.
std::array<int16_t, kMaxScreenWindows + 1> SelectedWindows{};
int16_t SelectKindMask = 0, SelectMode = 0, SelectPreset = 0;

namespace {

// A QPointer becomes null when the area is destroyed, and WinMdiArea then falls back to the main
// window's area.
QPointer<QMdiArea> gMdiArea;

// The current moment as a date value (days since 30 December 1899) in universal time: it
// only orders windows by age, so it keeps that order across clock changes and looks up no
// time zone.
double now() {
    constexpr double kUnixEpochDay = 25569;  // 1 January 1970
    return kUnixEpochDay + double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0;
}

}  // namespace

void WinSetMdiArea(QMdiArea* area) { gMdiArea = area; }

QMdiArea* WinMdiArea() {
    if (gMdiArea) return gMdiArea;
    MfMain* main = MfMain::instance();
    return main ? main->mdiArea() : nullptr;
}

int16_t FrmFindWindow(int16_t kind, int16_t number) {
    for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
        if (Windows[size_t(i)].Kind == kind && kind != WindowFree && Windows[size_t(i)].Number == number) return i;
    return 0;
}

bool WinIsValidIndex(int16_t index) { return index >= 1 && index <= kMaxScreenWindows; }
bool WinIsUsed(int16_t index) { return WinIsValidIndex(index) && Windows[size_t(index)].Kind != WindowFree; }
int16_t WinKind(int16_t index) { return WinIsUsed(index) ? Windows[size_t(index)].Kind : 0; }
int16_t WinNumber(int16_t index) { return WinIsUsed(index) ? Windows[size_t(index)].Number : 0; }
int16_t WinSubKind(int16_t index) { return WinIsUsed(index) ? Windows[size_t(index)].SubKind : 0; }
int16_t WinInstrumentKind(int16_t index) { return WinIsUsed(index) ? Windows[size_t(index)].InstrumentKind : 0; }
bool WinIsPictureFile(int16_t index) { return WinKind(index) == WindowScreen && WinSubKind(index) == SubKindPicture; }

int16_t WinCountKind(int16_t kind) {
    int16_t n = 0;
    for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
        if (WinIsUsed(i) && (kind == 0 || Windows[size_t(i)].Kind == kind)) ++n;
    return n;
}

int16_t WinNextUsed(int16_t index) {
    // A negative index starts the search at 1; returning 0 after the last used slot ends loops of
    // the form i = WinNextUsed(0); i != 0.
    for (int16_t i = std::max<int16_t>(index, 0) + 1; i <= kMaxScreenWindows; ++i)
        if (WinIsUsed(i)) return i;
    return 0;
}

int16_t WinActiveIndex() { return ActiveWindowIndex; }

QString WinCaptionOf(int16_t index) {
    MfScreen* form = WinForm(index);
    return form ? form->windowTitle() : QString();
}

QString WinCaption(int16_t index) { return WinIsValidIndex(index) ? WinCaptionOf(index) : QString(); }

QString WinKindName(int16_t index) {
    switch (WinKind(index)) {
        case WindowSweep: return LangGetString(txt::WindowKindSweep);
        case WindowScreen: return LangGetString(WinIsPictureFile(index) ? txt::WindowKindImage : txt::WindowKindScreen);
        default: return {};
    }
}

bool WinIsModified(int16_t index) {
    // Index 0 asks whether any window is modified, and WinIsSaved(0) asks whether all of them are
    // saved.
    if (index == 0)
        return std::any_of(Windows.begin() + 1, Windows.end(), [](const WindowType& w) { return w.Modified; });
    return WinIsValidIndex(index) && Windows[size_t(index)].Modified;
}

bool WinIsSaved(int16_t index) {
    if (index == 0) {
        for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
            if (!WinIsSaved(i)) return false;
        return true;
    }
    // An unused slot counts as saved. A used window counts as saved only when it is a trace
    // window, so for screen windows WinAskSave goes by the Modified flag alone.
    if (!WinIsUsed(index)) return true;
    return Windows[size_t(index)].Kind == WindowSweep;
}

bool WinIsDrawn(int16_t index) { return WinIsUsed(index) && Windows[size_t(index)].Drawn; }
bool WinIsLayoutBusy(int16_t index) { return WinIsUsed(index) && Windows[size_t(index)].LayoutBusy; }
bool WinDescrVisible(int16_t index) { return WinIsUsed(index) && !WinIsMaximized(index) && Windows[size_t(index)].ViewDescr; }

int16_t WinWindowState(int16_t index) {
    MfScreen* form = WinForm(index);
    return form ? form->stateCode() : 0;
}
// State code 2 counts as maximized and 1 as minimized; an unused slot is neither.
bool WinIsMaximized(int16_t index) { return WinIsUsed(index) && WinWindowState(index) == 2; }
bool WinIsNotMaximized(int16_t index) { return WinIsUsed(index) && WinWindowState(index) != 2; }
bool WinIsMinimized(int16_t index) { return WinIsUsed(index) && WinWindowState(index) == 1; }

bool WinAnyMinimized() {
    for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
        if (WinIsMinimized(i)) return true;
    return false;
}

bool WinAnyNotMinimized() {
    for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
        if (WinIsUsed(i) && !WinIsMinimized(i)) return true;
    return false;
}

bool WinIsDefaultSize(int16_t index) {
    MfScreen* form = WinForm(index);
    // Only a window in state code 0 can be at its default size; this compares the picture box with
    // the Width and Height stored in the record.
    if (!form || form->stateCode() != 0) return false;
    const WindowType& w = Windows[size_t(index)];
    return form->PbGraph->box().width() == w.Width && form->PbGraph->box().height() == w.Height;
}

int32_t WinGraphWidth(int16_t index) {
    MfScreen* form = WinForm(index);
    return form ? form->PbGraph->box().width() : 0;
}
int32_t WinGraphHeight(int16_t index) {
    MfScreen* form = WinForm(index);
    return form ? form->PbGraph->box().height() : 0;
}
int32_t WinPictureWidth(int16_t index) {
    MfScreen* form = WinForm(index);
    return form ? form->PbDefGraph.width() : 0;
}
int32_t WinPictureHeight(int16_t index) {
    MfScreen* form = WinForm(index);
    return form ? form->PbDefGraph.height() : 0;
}

int32_t WinColour(int16_t index, int16_t code) { return WinKind(index) == WindowScreen ? ScColour(index, code) : 0; }
int32_t WinBackColour(int16_t index) { return WinKind(index) == WindowScreen ? ScBackColour(index) : 0; }
int32_t WinTextColour(int16_t index) { return WinKind(index) == WindowScreen ? ScTextColour(index) : 0; }

bool WinIsMainActive() {
    MfMain* w = MfMain::instance();
    return w && QApplication::activeWindow() == w;
}

bool WinIsAppActive() { return WinIsMainActive() || DlgIsActiveWindow(); }

double WinContentDate(int16_t index) { return WinKind(index) == WindowScreen ? ScFileDate(index) : 0; }

namespace {
// Changes on each WinInitTable, so a value read earlier differs once the table has been cleared.
uint32_t gTableGeneration = 0;
}  // namespace

uint32_t WinTableGeneration() { return gTableGeneration; }

void WinInitTable() {
    ++gTableGeneration;
    Windows.fill(WindowType{});
    ActiveWindowIndex = 0;
    ActivatingWindow = -1;
    WinForgetArrangement();
}

int16_t WinAllocate(int16_t kind, int16_t subKind) {
    int16_t number = 0;
    // Takes the lowest number not in use for this kind: with a maximum of 3 and numbers 1 and 3
    // open, the new window gets 2.
    for (int16_t n = 1; n <= FrmKindMaxCount(kind); ++n)
        if (FrmFindWindow(kind, n) == 0) {
            number = n;
            break;
        }
    if (number == 0) {
        // Every number is taken: the window of this kind with the earliest CreatedAt is offered
        // for reuse, and its slot is returned as it is.
        int16_t oldest = 0;
        for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
            if (WinIsUsed(i) && Windows[size_t(i)].Kind == kind &&
                (oldest == 0 || Windows[size_t(i)].CreatedAt < Windows[size_t(oldest)].CreatedAt))
                oldest = i;
        if (oldest != 0) {
            if (MsgAskOnce(txt::MsgOverwriteOldestWindow) != AnswerYes) return 0;
            // Reuse replaces the window's content: changes in it are asked for first.
            return WinAskSave(oldest, true) ? oldest : 0;
        }
        // No window of this kind exists even though no number was free, which happens when the
        // kind allows no numbers; number 1 is used.
        number = 1;
    }
    for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
        if (!WinIsUsed(i)) {
            WindowType& w = Windows[size_t(i)];
            w.Kind = kind;
            w.Number = number;
            w.SubKind = subKind;
            return i;
        }
    // The number was found but every slot is used.
    MsgShow(txt::MsgTooManyWindows);
    return 0;
}

void WinCreate(int16_t index, int16_t kind, int16_t subKind, const WindowPosition& position) {
    if (!WinIsValidIndex(index)) return;
    WindowType& w = Windows[size_t(index)];
    AppInfo.LastWindow = index;
    // The slot may have held an earlier window (see WinAllocate's reuse), so the flags are reset
    // and the time is stamped anew, which moves it to newest in WinCollectForOutput's order.
    w.Drawn = w.LayoutBusy = w.Modified = w.RelayoutPending = false;
    w.SubKind = subKind;
    w.CreatedAt = now();
    w.InstrumentKind = Connections.InstrumentKnown;
    LastCreatedWindow = index;
    w.Position = position;
    w.Kind = kind;
    w.Title = WinTitleTemplate();
    w.ViewDescr = false;
    w.Description.clear();
    // Trace windows get a description line width of 90 and all other kinds 70.
    w.DescrLineWidth = kind == WindowSweep ? 90 : 70;
}

WindowPosition WinMakePosition(int32_t left, int32_t top, int32_t clientWidth, int32_t clientHeight,
                               int32_t defaultWidth, int32_t defaultHeight) {
    WindowPosition p;
    p.Left = left;
    p.Top = top;
    p.ClientWidth = clientWidth;
    p.ClientHeight = clientHeight;
    p.DefaultWidth = defaultWidth;
    p.DefaultHeight = defaultHeight;
    return p;
}

WindowPosition WinDefaultPosition(int16_t kind) {
    // Left and top are left unset for later placement and the client size is 0; only the default
    // size depends on the kind, and any other kind gets 0 by 0.
    if (kind == WindowSweep) return WinMakePosition(kPositionNotSet, kPositionNotSet, 0, 0, 792, 560);
    if (kind == WindowScreen) return WinMakePosition(kPositionNotSet, kPositionNotSet, 0, 0, 642, 442);
    return WinMakePosition(kPositionNotSet, kPositionNotSet, 0, 0, 0, 0);
}

QString WinTitleTemplate() {
    const QString gap = LangGetString(txt::WindowTitleGap);
    return LangGetString(txt::WindowTitleKindField) + gap + LangGetString(txt::WindowTitleDateField) + gap +
           LangGetString(txt::WindowTitleTimeField);
}

QString WinBuildTitle(int16_t index) {
    if (!WinIsUsed(index)) return {};
    QString title = StrReplace(Windows[size_t(index)].Title, "%w", WinKindName(index));
    const double date = WinContentDate(index);
    title = StrReplace(title, "%d", date != 0 ? IniFormatShortDate(date) : QString());
    title = StrReplace(title, "%t", date != 0 ? IniFormatLongTime(date) : QString());
    while (title.endsWith(' ')) title.chop(1);
    return title;
}

void WinSetCaption(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form) return;
    // Picture files keep the caption their loader gave them; every window gets its icon.
    if (!WinIsPictureFile(index)) form->setWindowTitle(WinBuildTitle(index));
    const QIcon& icon = WinIcon(index);
    // Setting the icon only when the cache key differs skips needless icon changes on each caption
    // update.
    if (form->windowIcon().cacheKey() != icon.cacheKey()) form->setWindowIcon(icon);
}

const QIcon& WinIcon(int16_t index) {
    // Kept for the whole run (never destroyed after the application object).
    static const QIcon* const screen = new QIcon(QStringLiteral(":/lumivo/mdi_screen.png"));
    static const QIcon* const picture = new QIcon(QStringLiteral(":/lumivo/mdi_image.png"));
    // Only the SubKindFetched sub kind gets the screen icon; every other sub kind, and an unused
    // slot, gets the picture icon.
    return WinSubKind(index) == SubKindFetched ? *screen : *picture;
}

void WinSelect(int16_t index) {
    if (WinKind(index) == WindowScreen) ScSelectForm(index);
}

void WinSetActive(int16_t index) {
    // Unlike WinSetActiveIndex, this also refreshes the menus for the new active window.
    ActiveWindowIndex = index;
    MnRefresh();
}

void WinSetActiveIndex(int16_t index) { ActiveWindowIndex = index; }

void WinSetModified(bool flag, int16_t index) {
    if (index == 0) {
        for (WindowType& w : Windows) w.Modified = flag;
    } else if (WinIsUsed(index)) {
        Windows[size_t(index)].Modified = flag;
    }
}

void WinSetDrawn(bool flag, int16_t index) {
    if (WinIsValidIndex(index)) Windows[size_t(index)].Drawn = flag;
}

void WinSetLayoutBusy(bool flag, int16_t index) {
    if (WinIsValidIndex(index)) Windows[size_t(index)].LayoutBusy = flag;
}

void WinCloseWindow(int16_t index) {
    // A number of 0 marks an unused slot, so closing a free or invalid index does nothing.
    if (WinNumber(index) <= 0) return;
    // StatusSetReady returns the earlier state, which is put back after the close.
    const bool ready = StatusSetReady(true);
    if (WinKind(index) == WindowScreen) {
        ScCloseForm(index);
        WinFreeRecord(index);
    }
    StatusSetReady(ready);
}

bool WinAskSave(int16_t index, bool single) {
    const int16_t count = WinCountKind(0);
    if (count == 0) return true;
    // With only one window open, the question is always about the active one, whatever index was
    // passed.
    if (count == 1) index = ActiveWindowIndex;
    if (!WinIsModified(index)) return true;
    if (WinIsSaved(index)) return true;
    int16_t answer;
    // Once the operator has answered No to All, later windows in the same run are discarded
    // without asking.
    if (NoToAll) {
        answer = AnswerNo;
    } else {
        const int16_t id = index > 0 ? txt::MsgSaveChangesTo : txt::MsgSaveAllChanges;
        const QString caption = index > 0 ? WinCaption(index) : QString();
        // Index 0 asks about all changes without a caption. A single question, or a single window,
        // gets Yes/No/Cancel; otherwise the No to All variant is offered.
        answer = (single || count == 1) ? MsgAskYesNoCancel1(id, caption) : MsgAskNoToAll1(id, caption);
    }
    if (answer == AnswerYes) return FileSaveWindowAs(index);
    // No discards the changes by clearing the flag, so later questions about the same window pass.
    if (answer == AnswerNo) {
        WinSetModified(false, index);
        return true;
    }
    // Any other answer, such as Cancel, stops the caller.
    return false;
}

bool WinCloseAllAsk() {
    NoToAll = 0;
    // Activation follows closes in the original; here every window is visited even when no
    // other window takes the activation, so none stays open behind a True.
    std::set<int16_t> visited;
    // Each loop takes the active window, or else the lowest used window not yet visited, so every
    // window is visited once even when a close leaves the active index on a visited or freed slot.
    for (;;) {
        int16_t index = ActiveWindowIndex;
        if (!WinIsUsed(index) || visited.count(index)) {
            index = 0;
            for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i))
                if (!visited.count(i)) {
                    index = i;
                    break;
                }
        }
        if (index == 0) {
            NoToAll = 0;
            return true;
        }
        visited.insert(index);
        // The next used slot is taken before the close, since closing frees this slot.
        const int16_t next = WinNextUsed(index);
        if (!WinAskSave(index, false)) {
            // NoToAll is cleared on each way out so a later single close question is asked again.
            NoToAll = 0;
            return false;
        }
        WinCloseWindow(index);
        WinSetActive(next);
        // Lets the area finish the close and any activation it causes before the next window is
        // chosen.
        QApplication::processEvents();
    }
}

void WinFreeRecord(int16_t index) {
    if (!WinIsValidIndex(index)) return;
    // A trace window's record holds the table graph's sample blocks.
    if (Windows[size_t(index)].Kind == WindowSweep) GraphFreeTraceSet();
    Windows[size_t(index)] = WindowType{};
}

bool WinDraw(int16_t index) {
    if (!WinIsUsed(index)) return false;
    // Marked as drawn even for trace windows, which draw nothing here and return false.
    WinSetDrawn(true, index);
    return WinKind(index) == WindowScreen ? DrawScreenWindow(index) : false;
}

bool WinRedraw(int16_t index) { return WinKind(index) == WindowScreen ? DrawScreenWindow(index) : false; }

void WinSetWindowState(int16_t state, int16_t index, bool keepUnlocked) {
    MfScreen* form = WinForm(index);
    if (!form || form->stateCode() == state) return;
    // LayoutBusy is held while the state changes, then put back to its earlier value rather than
    // cleared, so a caller that had set it keeps it set.
    const bool busy = WinIsLayoutBusy(index);
    if (!keepUnlocked) WinSetLayoutBusy(true, index);
    form->setStateCode(state);
    if (!keepUnlocked) WinSetLayoutBusy(busy, index);
}

void WinBringToFront(int16_t index) {
    MfScreen* form = WinForm(index);
    // Does nothing while another top-level window, such as a dialog, is active.
    if (!form || !WinIsMainActive()) return;
    form->raise();
    if (QMdiArea* area = WinMdiArea()) area->setActiveSubWindow(form);
    QApplication::processEvents();
}

void WinRefresh(int16_t index) {
    if (index == 0) index = ActiveWindowIndex;
    if (MfScreen* form = WinForm(index)) form->update();
}

void WinShowBusyText(int16_t index, uint32_t stringId) {
    StatusShowBusyId1(stringId, index == 0 ? LangGetString(txt::StatusAllWindows) : WinCaption(index));
}

void WinEnableClose(int16_t index, bool enable) {
    if (index == 0) {
        // Index 0 applies the change to every slot; slots without a form are skipped by the check
        // below.
        for (int16_t i = 1; i <= kMaxScreenWindows; ++i) WinEnableClose(i, enable);
        return;
    }
    MfScreen* form = WinForm(index);
    if (!form) return;
    Qt::WindowFlags flags = form->windowFlags();
    // Nothing happens when the button is already in the wanted state.
    if (flags.testFlag(Qt::WindowCloseButtonHint) == enable) return;
    // A new set of title-bar buttons makes the area widen a window narrower than the buttons
    // need, and the relayout that keeps the picture's shape makes it taller: every menu action
    // turns the buttons off and on. The button changes; the window keeps its size and place.
    const QRect geometry = form->geometry();
    const bool busy = WinIsLayoutBusy(index);
    WinSetLayoutBusy(true, index);
    form->setWindowFlag(Qt::WindowCloseButtonHint, enable);
    // In Qt, changing a widget's window flags hides it, so a loaded window is shown again.
    if (form->isHidden() && form->isLoaded()) form->show();
    if (form->stateCode() == 0 && form->geometry() != geometry) form->setGeometry(geometry);
    WinSetLayoutBusy(busy, index);
}

void WinCollectForOutput(int16_t kindMask, bool allowPictures) {
    SelectedWindows[0] = 0;
    SelectKindMask = kindMask;
    SelectPreset = 0;
    for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i)) {
        // Kind k stands for bit 1 << (k - 1): kind 1 is bit value 1 and kind 2 is bit value 2, so
        // a mask of 3 takes both.
        const int16_t bit = int16_t(1 << (Windows[size_t(i)].Kind - 1));
        if (!(kindMask & bit)) continue;
        // Picture files are left out unless the mask takes both kinds or the caller allows them.
        if (WinIsPictureFile(i) && kindMask != 3 && !allowPictures) continue;
        SelectedWindows[size_t(++SelectedWindows[0])] = i;
    }
    // Newest first by CreatedAt; the stable sort keeps slot order among windows created at the
    // same moment.
    std::stable_sort(SelectedWindows.begin() + 1, SelectedWindows.begin() + 1 + SelectedWindows[0],
                     [](int16_t a, int16_t b) { return Windows[size_t(a)].CreatedAt > Windows[size_t(b)].CreatedAt; });
}

void WinCloseNoMemory(int16_t index) {
    WinCloseWindow(index);
    MsgNoMemory();
}

void WinCloseOnError(int16_t index, const QString& procedure, int32_t errorNumber, const QString& description) {
    WinCloseWindow(index);
    // Error number 7 gets the no-memory message; any other number gets the general error message
    // with the procedure and description.
    if (errorNumber == 7) MsgNoMemory();
    else MsgShowVbError(procedure, errorNumber, description);
}

void WinSetDescrVisible(bool flag, int16_t index) {
    if (!WinIsValidIndex(index) || !WinIsUsed(index)) return;
    WindowType& w = Windows[size_t(index)];
    // Showing the description on a maximized window clears both the text box and the stored
    // description text.
    if (flag && WinIsMaximized(index)) {
        if (MfScreen* form = WinForm(index)) form->TbDescription->clear();
        w.Description.clear();
    }
    w.ViewDescr = flag;
    // A minimized window is not redrawn; the flag alone changes.
    if (!WinIsMinimized(index)) WinRedraw(index);
}

void WinFlipDescr(int16_t index) { WinSetDescrVisible(!WinDescrVisible(index), index); }

void WinRestoreDefaultSize(int16_t index) {
    if (!WinIsUsed(index)) return;
    WinResizeTo(index, Windows[size_t(index)].Width, Windows[size_t(index)].Height);
}

bool WinCopyToClipboard(int16_t index) {
    if (!WinIsUsed(index)) return false;
    WinShowBusyText(index, txt::StatusCopying);
    // The shared print picture box is used as scratch space and cleared at the end, whether or not
    // the copy worked.
    PictureBox& work = PbPrint();
    bool copied = false;
    const bool rendered = WinRenderTo(index, work) && work.hasPicture();
    if (rendered) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        // One image offered as the bitmap and the device-independent bitmap formats alike.
        auto* data = new QMimeData;
        data->setImageData(work.constImage());
        clipboard->setMimeData(data);
        // Reading the clipboard back confirms that it took the image; that result is what the
        // function returns.
        const QMimeData* held = clipboard->mimeData();
        copied = held && held->hasImage();
    }
    // A screen window that could not be composed or that the clipboard did not take; a
    // trace window has nothing to compose.
    if (!copied && WinKind(index) == WindowScreen) MsgShow(txt::MsgClipboardInsufficientMemory);
    PbClearPicture(work);
    StatusReady();
    return copied;
}

namespace {

// A menu action inside the action bracket.
template <typename F>
void bracketed(F&& work) {
    StatusBeginAction();
    work();
    StatusEndAction();
}
}  // namespace

void WinCopyGraphics() {
    bracketed([] { WinCopyToClipboard(ActiveWindowIndex); });
}

void WinToggleDescr() {
    bracketed([] { WinFlipDescr(ActiveWindowIndex); });
}

void WinArrange(int16_t mode) {
    bracketed([mode] { WinArrangeWindows(mode); });
}

void WinAutotile() {
    bracketed([] {
        // The setting flips first, so WinAutoArrange sees the new value and tiles only when Auto
        // Tile has just been turned on.
        AutoTileOn = !AutoTileOn;
        MnCheckAutotile();
        WinAutoArrange();
    });
}

void WinAutoArrange() {
    // Goes through WinArrange and so opens its own action bracket; WinAutoRetile calls
    // WinArrangeWindows directly for use inside a bracket that is already open.
    if (AutoTileOn && WinCountKind(0) > 1) WinArrange(1);
}

void WinCloseActive() {
    bracketed([] {
        const int16_t active = ActiveWindowIndex;
        // The next used slot is taken before the close, since closing frees the active slot.
        int16_t next = WinNextUsed(active);
        if (WinIsValidIndex(active) && WinAskSave(active, true)) {
            WinCloseWindow(active);
            // The newest window has no next one: the window that the area activated while the
            // closed one went stays active, as does any window left when none was activated.
            if (!WinIsUsed(next)) next = WinIsUsed(ActiveWindowIndex) ? ActiveWindowIndex : WinNextUsed(0);
            QMdiArea* area = WinMdiArea();
            if (MfScreen* form = WinForm(next); form && area && area->activeSubWindow() != form)
                area->setActiveSubWindow(form);
            WinSetActive(next);
            // Runs inside this action's bracket, so it uses WinAutoRetile and not the bracketed
            // WinArrange.
            WinAutoRetile();
        }
    });
}

void WinCloseAll() {
    bracketed([] {
        // Cancelled part way, the windows left are tiled again.
        if (!WinCloseAllAsk()) WinAutoRetile();
    });
}

void WinAutoRetile() {
    // Arranges only while Auto Tile is on and more than one window is open; mode 1 tiles
    // horizontally.
    if (AutoTileOn && WinCountKind(0) > 1) WinArrangeWindows(1);
}

void WinDefaultSize() {
    bracketed([] { WinRestoreDefaultSize(ActiveWindowIndex); });
}

void WinTipsTimer() {
    // Each tick drives the pending window relayout and then the tooltip timer.
    WinRelayoutTick();
    TipTimer();
}
