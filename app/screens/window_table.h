#pragma once
// The screen window table: one record per window shown inside the main window (screen
// windows, kind 2) or held by the table graph (trace windows, kind 1). It numbers windows
// within their kind, reuses the oldest window of a full kind, follows the active window,
// asks before changed windows close, and carries the Window and Edit menu actions.
#include <QIcon>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>

#include "screens/screen_services.h"
#include "screens/window_arrangement.h"

class QMdiArea;

enum ScreenSubKind : int16_t { SubKindFetched = 0, SubKindTrace = 1, SubKindPicture = 4 };

inline constexpr int32_t kPositionNotSet = 32767;

// Where a window goes and how big its picture is, in pixels.
struct WindowPosition {
    int32_t Left = kPositionNotSet, Top = kPositionNotSet;
    int32_t Spare1 = 0, Spare2 = 0;
    int32_t ClientWidth = 0, ClientHeight = 0;    // 0 x 0: the picture's size
    int32_t DefaultWidth = 0, DefaultHeight = 0;  // 0 x 0: the kind's default
};

struct WindowType {
    int16_t Kind = WindowFree;
    int16_t Number = 0;
    bool Drawn = false;
    bool LayoutBusy = false;
    double CreatedAt = 0;
    WindowPosition Position;
    int32_t Width = 0, Height = 0;  // picture size at the default window size
    QString Title;
    bool Modified = false;
    bool RelayoutPending = false;
    int16_t SubKind = SubKindFetched;
    bool ViewDescr = false;
    QString Description;  // at most 1120 characters
    int16_t DescrLineWidth = 70;
    int16_t InstrumentKind = 0;
};

inline constexpr int kDescriptionMax = 1120;

// Records 1..200; record 0 stays free.
extern std::array<WindowType, kMaxScreenWindows + 1> Windows;
extern int16_t ActiveWindowIndex;
extern int16_t LastCreatedWindow;
extern int16_t ActivatingWindow;  // -1, or the arrange mode while the main window arranges
extern bool RelayoutWaiting;
extern int16_t RelayoutTicks;
// Element 0 counts; 1..count are windows chosen for an output.
extern std::array<int16_t, kMaxScreenWindows + 1> SelectedWindows;
extern int16_t SelectKindMask, SelectMode, SelectPreset;

// The area the screen windows live in: the main window's unless a test gives its own.
void WinSetMdiArea(QMdiArea* area);
QMdiArea* WinMdiArea();

int16_t FrmFindWindow(int16_t kind, int16_t number);

// Queries: 0, false or empty for an index that is not used unless said otherwise.
bool WinIsValidIndex(int16_t index);
bool WinIsUsed(int16_t index);
int16_t WinKind(int16_t index);
int16_t WinNumber(int16_t index);
int16_t WinSubKind(int16_t index);
int16_t WinInstrumentKind(int16_t index);
bool WinIsPictureFile(int16_t index);
int16_t WinCountKind(int16_t kind);  // kind 0: every used record
int16_t WinNextUsed(int16_t index);
int16_t WinActiveIndex();
QString WinCaption(int16_t index);
QString WinCaptionOf(int16_t index);
QString WinKindName(int16_t index);
bool WinIsModified(int16_t index);  // index 0: any record
bool WinIsSaved(int16_t index);     // index 0: every window
bool WinIsDrawn(int16_t index);
bool WinIsLayoutBusy(int16_t index);
bool WinDescrVisible(int16_t index);
int16_t WinWindowState(int16_t index);  // 0 normal, 1 minimized, 2 maximized
bool WinIsMaximized(int16_t index);
bool WinIsNotMaximized(int16_t index);
bool WinIsMinimized(int16_t index);
bool WinAnyMinimized();
bool WinAnyNotMinimized();
bool WinIsDefaultSize(int16_t index);
int32_t WinGraphWidth(int16_t index);
int32_t WinGraphHeight(int16_t index);
int32_t WinPictureWidth(int16_t index);
int32_t WinPictureHeight(int16_t index);
int32_t WinColour(int16_t index, int16_t code);
int32_t WinBackColour(int16_t index);
int32_t WinTextColour(int16_t index);
bool WinIsMainActive();
bool WinIsAppActive();
double WinContentDate(int16_t index);

// Operations.
void WinInitTable();
// Counts the tables WinInitTable made: what was remembered of the windows of an earlier table
// does not hold for this one.
uint32_t WinTableGeneration();
int16_t WinAllocate(int16_t kind, int16_t subKind);
void WinCreate(int16_t index, int16_t kind, int16_t subKind, const WindowPosition& position);
WindowPosition WinMakePosition(int32_t left, int32_t top, int32_t clientWidth, int32_t clientHeight,
                               int32_t defaultWidth, int32_t defaultHeight);
WindowPosition WinDefaultPosition(int16_t kind);
QString WinTitleTemplate();
QString WinBuildTitle(int16_t index);
void WinSetCaption(int16_t index);
// The picture in a window's title bar: a fetched screen or a picture file. Each picture is
// read once and shared by every window.
const QIcon& WinIcon(int16_t index);
void WinSelect(int16_t index);
void WinSetActive(int16_t index);
void WinSetActiveIndex(int16_t index);
void WinSetModified(bool flag, int16_t index);
void WinSetDrawn(bool flag, int16_t index);
void WinSetLayoutBusy(bool flag, int16_t index);
void WinCloseWindow(int16_t index);
bool WinAskSave(int16_t index, bool single);
bool WinCloseAllAsk();
void WinFreeRecord(int16_t index);
bool WinDraw(int16_t index);
bool WinRedraw(int16_t index);
void WinSetWindowState(int16_t state, int16_t index, bool keepUnlocked);
void WinBringToFront(int16_t index);
void WinRefresh(int16_t index);
void WinShowBusyText(int16_t index, uint32_t stringId);
void WinEnableClose(int16_t index, bool enable);
void WinCollectForOutput(int16_t kindMask, bool allowPictures);
void WinCloseNoMemory(int16_t index);
void WinCloseOnError(int16_t index, const QString& procedure, int32_t errorNumber, const QString& description);
void WinSetDescrVisible(bool flag, int16_t index);
void WinFlipDescr(int16_t index);
void WinRestoreDefaultSize(int16_t index);
bool WinCopyToClipboard(int16_t index);

// Menu actions.
void WinCopyGraphics();
void WinToggleDescr();
void WinArrange(int16_t mode);
void WinAutotile();
void WinAutoArrange();
// Auto Tile tiles the windows again when one opens or closes: inside a bracket already open.
void WinAutoRetile();
void WinCloseActive();
void WinCloseAll();
void WinDefaultSize();
void WinTipsTimer();
