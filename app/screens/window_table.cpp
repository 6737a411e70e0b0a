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

std::array<WindowType, kMaxScreenWindows + 1> Windows;
int16_t ActiveWindowIndex = 0;
int16_t LastCreatedWindow = 0;
int16_t ActivatingWindow = -1;
bool RelayoutWaiting = false;
int16_t RelayoutTicks = 0;
std::array<int16_t, kMaxScreenWindows + 1> SelectedWindows{};
int16_t SelectKindMask = 0, SelectMode = 0, SelectPreset = 0;

namespace {

QPointer<QMdiArea> gMdiArea;

// What the last Tile or Cascade left: its mode and every window's place. While the windows
// stay there, a change of the area lays them out again.
using WindowPlaces = std::vector<std::pair<int16_t, QRect>>;
struct Arranged {
    int16_t mode = -1;
    WindowPlaces places;
};
Arranged gArranged;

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

void WinInitTable() {
    Windows.fill(WindowType{});
    ActiveWindowIndex = 0;
    ActivatingWindow = -1;
    gArranged = {};
}

int16_t WinAllocate(int16_t kind, int16_t subKind) {
    int16_t number = 0;
    for (int16_t n = 1; n <= FrmKindMaxCount(kind); ++n)
        if (FrmFindWindow(kind, n) == 0) {
            number = n;
            break;
        }
    if (number == 0) {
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
    MsgShow(txt::MsgTooManyWindows);
    return 0;
}

void WinCreate(int16_t index, int16_t kind, int16_t subKind, const WindowPosition& position) {
    if (!WinIsValidIndex(index)) return;
    WindowType& w = Windows[size_t(index)];
    AppInfo.LastWindow = index;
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
    if (form->windowIcon().cacheKey() != icon.cacheKey()) form->setWindowIcon(icon);
}

const QIcon& WinIcon(int16_t index) {
    // Kept for the whole run (never destroyed after the application object).
    static const QIcon* const screen = new QIcon(QStringLiteral(":/lumivo/mdi_screen.png"));
    static const QIcon* const picture = new QIcon(QStringLiteral(":/lumivo/mdi_image.png"));
    return WinSubKind(index) == SubKindFetched ? *screen : *picture;
}

void WinSelect(int16_t index) {
    if (WinKind(index) == WindowScreen) ScSelectForm(index);
}

void WinSetActive(int16_t index) {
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
    if (WinNumber(index) <= 0) return;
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
    if (count == 1) index = ActiveWindowIndex;
    if (!WinIsModified(index)) return true;
    if (WinIsSaved(index)) return true;
    int16_t answer;
    if (NoToAll) {
        answer = AnswerNo;
    } else {
        const int16_t id = index > 0 ? txt::MsgSaveChangesTo : txt::MsgSaveAllChanges;
        const QString caption = index > 0 ? WinCaption(index) : QString();
        answer = (single || count == 1) ? MsgAskYesNoCancel1(id, caption) : MsgAskNoToAll1(id, caption);
    }
    if (answer == AnswerYes) return FileSaveWindowAs(index);
    if (answer == AnswerNo) {
        WinSetModified(false, index);
        return true;
    }
    return false;
}

bool WinCloseAllAsk() {
    NoToAll = 0;
    // Activation follows closes in the original; here every window is visited even when no
    // other window takes the activation, so none stays open behind a True.
    std::set<int16_t> visited;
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
        const int16_t next = WinNextUsed(index);
        if (!WinAskSave(index, false)) {
            NoToAll = 0;
            return false;
        }
        WinCloseWindow(index);
        WinSetActive(next);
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
    WinSetDrawn(true, index);
    return WinKind(index) == WindowScreen ? DrawScreenWindow(index) : false;
}

bool WinRedraw(int16_t index) { return WinKind(index) == WindowScreen ? DrawScreenWindow(index) : false; }

void WinSetWindowState(int16_t state, int16_t index, bool keepUnlocked) {
    MfScreen* form = WinForm(index);
    if (!form || form->stateCode() == state) return;
    const bool busy = WinIsLayoutBusy(index);
    if (!keepUnlocked) WinSetLayoutBusy(true, index);
    form->setStateCode(state);
    if (!keepUnlocked) WinSetLayoutBusy(busy, index);
}

void WinBringToFront(int16_t index) {
    MfScreen* form = WinForm(index);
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
        for (int16_t i = 1; i <= kMaxScreenWindows; ++i) WinEnableClose(i, enable);
        return;
    }
    MfScreen* form = WinForm(index);
    if (!form) return;
    Qt::WindowFlags flags = form->windowFlags();
    if (flags.testFlag(Qt::WindowCloseButtonHint) == enable) return;
    form->setWindowFlag(Qt::WindowCloseButtonHint, enable);
    if (form->isHidden() && form->isLoaded()) form->show();
}

void WinCollectForOutput(int16_t kindMask, bool allowPictures) {
    SelectedWindows[0] = 0;
    SelectKindMask = kindMask;
    SelectPreset = 0;
    for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i)) {
        const int16_t bit = int16_t(1 << (Windows[size_t(i)].Kind - 1));
        if (!(kindMask & bit)) continue;
        if (WinIsPictureFile(i) && kindMask != 3 && !allowPictures) continue;
        SelectedWindows[size_t(++SelectedWindows[0])] = i;
    }
    std::stable_sort(SelectedWindows.begin() + 1, SelectedWindows.begin() + 1 + SelectedWindows[0],
                     [](int16_t a, int16_t b) { return Windows[size_t(a)].CreatedAt > Windows[size_t(b)].CreatedAt; });
}

void WinCloseNoMemory(int16_t index) {
    WinCloseWindow(index);
    MsgNoMemory();
}

void WinCloseOnError(int16_t index, const QString& procedure, int32_t errorNumber, const QString& description) {
    WinCloseWindow(index);
    if (errorNumber == 7) MsgNoMemory();
    else MsgShowVbError(procedure, errorNumber, description);
}

void WinSetDescrVisible(bool flag, int16_t index) {
    if (!WinIsValidIndex(index) || !WinIsUsed(index)) return;
    WindowType& w = Windows[size_t(index)];
    if (flag && WinIsMaximized(index)) {
        if (MfScreen* form = WinForm(index)) form->TbDescription->clear();
        w.Description.clear();
    }
    w.ViewDescr = flag;
    if (!WinIsMinimized(index)) WinRedraw(index);
}

void WinFlipDescr(int16_t index) { WinSetDescrVisible(!WinDescrVisible(index), index); }

void WinKeepInside(int16_t index) {
    MfScreen* form = WinForm(index);
    QMdiArea* area = WinMdiArea();
    if (!form || !area || form->stateCode() != 0) return;
    const QSize space = area->viewport()->size();
    const QSize size = form->size();
    // A window larger than the area keeps its top left corner in view.
    const int maxX = std::max(0, space.width() - size.width());
    const int maxY = std::max(0, space.height() - size.height());
    std::vector<QRect> others;
    for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i)) {
        MfScreen* other = WinForm(i);
        if (i != index && other && other->isVisible() && other->stateCode() == 0) others.push_back(other->geometry());
    }
    // The new window lies on top. Where the area has room for it, it covers no other window.
    // Short of room, it keeps at least a title bar's height off another window's corner,
    // across or down, as cascading does (closer, it would hide the other), and covers as few
    // title bars and as little of the other windows as it can. Among equal places it stays as
    // near as it can to where the area put it.
    const int bar = std::max(8, form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form));
    struct Cost {
        int hidden = 0;
        int titleBars = 0;   // other windows' title bars under this one, from their left end
        qint64 covered = 0;  // pixels of other windows under this one
        int distance = 0;    // from where the area placed it
        bool operator<(const Cost& o) const {
            return std::tie(hidden, titleBars, covered, distance) < std::tie(o.hidden, o.titleBars, o.covered, o.distance);
        }
    };
    const QPoint wanted(std::clamp(form->x(), 0, maxX), std::clamp(form->y(), 0, maxY));
    auto cost = [&](const QPoint& at) {
        Cost c;
        const QRect r(at, size);
        for (const QRect& o : others) {
            const QRect both = r.intersected(o);
            if (both.isEmpty()) continue;
            c.hidden += std::abs(at.x() - o.x()) < bar && std::abs(at.y() - o.y()) < bar;
            c.titleBars += at.x() < o.x() + bar && at.y() < o.y() + bar;
            c.covered += qint64(both.width()) * both.height();
        }
        c.distance = (at - wanted).manhattanLength();
        return c;
    };
    QPoint best = wanted;
    Cost bestCost = cost(wanted);
    if (bestCost.covered > 0) {
        // Free room, where there is any, begins at the area's left or top edge or at another
        // window's right or bottom edge, across and down alike; the places a title bar's
        // height off each window's corner serve a full area.
        std::vector<int> xs{0}, ys{0};
        for (const QRect& o : others) {
            xs.push_back(std::min(o.x() + o.width(), maxX));
            ys.push_back(std::min(o.y() + o.height(), maxY));
        }
        std::vector<QPoint> places{{maxX, 0}, {0, maxY}, {maxX, maxY}};
        for (int x : xs)
            for (int y : ys) places.emplace_back(x, y);
        for (const QRect& o : others)
            for (const QPoint& p : {QPoint(o.x() + bar, o.y() + bar), QPoint(o.x() + bar, o.y()), QPoint(o.x(), o.y() + bar),
                                    QPoint(o.x() - size.width(), o.y()), QPoint(o.x(), o.y() - size.height())})
                places.emplace_back(std::clamp(p.x(), 0, maxX), std::clamp(p.y(), 0, maxY));
        for (const QPoint& at : places)
            if (const Cost c = cost(at); c < bestCost) {
                bestCost = c;
                best = at;
            }
    }
    if (best != form->pos()) form->move(best);
}

void WinRestoreDefaultSize(int16_t index) {
    if (!WinIsUsed(index)) return;
    WinResizeTo(index, Windows[size_t(index)].Width, Windows[size_t(index)].Height);
}

bool WinCopyToClipboard(int16_t index) {
    if (!WinIsUsed(index)) return false;
    WinShowBusyText(index, txt::StatusCopying);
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

// The windows that arranging moves: screen windows that are not minimized, in index order.
std::vector<MfScreen*> arrangedForms() {
    std::vector<MfScreen*> forms;
    for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i))
        if (MfScreen* form = WinForm(i); form && form->stateCode() != 1) forms.push_back(form);
    return forms;
}

// What tiling needs of a window, measured once: its frame, its panes, its picture's shape and
// the least size its title bar needs.
struct Shape {
    explicit Shape(MfScreen* form)
        : frame(form->size() - QSize(form->clientWidth(), form->clientHeight())),
          panes(DescrPaneHeight(form->index()) + SstHeight(form->index())),
          aspect(std::max(ScAspectRatio(form->index()), 1e-3)),
          least(form->minimumSizeHint()) {}
    // The outer size as large as the picture's shape allows inside a cell, as tiling lays the
    // window out (ScRelayout).
    QSize fit(QSize cell) const {
        const int width = std::clamp(int((cell.height() - frame.height() - panes) * aspect), 0,
                                     std::max(0, cell.width() - frame.width()));
        return {width + frame.width(), int(width / aspect) + panes + frame.height()};
    }
    QSize frame;
    int panes;
    double aspect;
    QSize least;
};

struct Grid {
    int columns = 1, rows = 1;
    double covered = 0;    // pixels the windows cover
    int narrowest = 0;     // the narrowest window's width
    bool legible = false;  // every title bar as wide as it needs
};

// The grid tiling lays the windows in. Tile Horizontal sets them one above another and Tile
// Vertical side by side, as long as that uses the area within a tenth as well as the best
// grid; otherwise, where bands would leave most of the area empty, the grid whose windows
// cover the most of it wins (of grids alike, the one nearer the menu's direction). Grids
// where a title bar would be cut short come last; with nothing else left, the widest
// narrowest window wins.
Grid tileGrid(const std::vector<MfScreen*>& forms, QSize space, Qt::Orientation orientation) {
    const int n = int(forms.size());
    std::vector<Shape> shapes;
    for (MfScreen* form : forms) shapes.emplace_back(form);
    auto measure = [&](int columns, int rows) {
        Grid g{columns, rows, 0, space.width() / columns, true};
        const QSize cell(space.width() / columns, space.height() / rows);
        for (const Shape& shape : shapes) {
            const QSize size = shape.fit(cell);
            g.covered += double(size.width()) * size.height();
            g.narrowest = std::min(g.narrowest, size.width());
            g.legible = g.legible && size.width() >= shape.least.width() && size.height() >= shape.least.height();
        }
        return g;
    };
    // Every grid with no empty row or column.
    std::vector<Grid> grids;
    for (int r = 1; r <= n; ++r) {
        const int columns = (n + r - 1) / r;
        grids.push_back(measure(columns, (n + columns - 1) / columns));
    }
    const bool horizontal = orientation == Qt::Horizontal;
    auto better = [horizontal](const Grid& a, const Grid& b) {
        if (a.legible != b.legible) return a.legible;
        if (!a.legible) return std::tie(a.narrowest, a.covered) > std::tie(b.narrowest, b.covered);
        if (a.covered != b.covered) return a.covered > b.covered;
        return horizontal ? a.rows > b.rows : a.columns > b.columns;
    };
    const Grid best = *std::min_element(grids.begin(), grids.end(), better);
    const Grid bands = horizontal ? measure(1, n) : measure(n, 1);
    return bands.legible && bands.covered >= best.covered * 0.9 ? bands : best;
}

// Tiling gives each window a cell of a grid over the area (Tile Horizontal fills it column by
// column, Tile Vertical row by row), makes it as large as its picture's shape allows inside
// the cell, then closes the gaps that shapes unlike the cells' leave, so that the free space
// gathers at the right and the bottom where a new window can take it.
void WinTile(QMdiArea* area, Qt::Orientation orientation) {
    std::vector<MfScreen*> forms = arrangedForms();
    if (forms.empty()) return;
    // A maximized window has no frame to measure.
    for (MfScreen* form : forms)
        if (form->stateCode() == 2) form->setStateCode(0);
    QSize space = area->viewport()->size();
    // Minimized windows along the bottom stay in view below the tiled ones.
    for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i))
        if (MfScreen* form = WinForm(i); form && form->stateCode() == 1 && form->y() >= space.height() / 2)
            space.setHeight(std::min(space.height(), form->y()));
    const int n = int(forms.size());
    const Grid grid = tileGrid(forms, space, orientation);
    auto place = [&](int k) {
        return orientation == Qt::Horizontal ? QPoint(k / grid.rows, k % grid.rows) : QPoint(k % grid.columns, k / grid.columns);
    };
    std::vector<int> columnWidth(size_t(grid.columns), 0), rowHeight(size_t(grid.rows), 0);
    for (int k = 0; k < n; ++k) {
        const QPoint at = place(k);
        const int left = space.width() * at.x() / grid.columns, right = space.width() * (at.x() + 1) / grid.columns;
        const int top = space.height() * at.y() / grid.rows, bottom = space.height() * (at.y() + 1) / grid.rows;
        MfScreen* form = forms[size_t(k)];
        form->setGeometry(QRect(left, top, right - left, bottom - top));
        columnWidth[size_t(at.x())] = std::max(columnWidth[size_t(at.x())], form->width());
        rowHeight[size_t(at.y())] = std::max(rowHeight[size_t(at.y())], form->height());
    }
    for (int k = 0; k < n; ++k) {
        const QPoint at = place(k);
        const int x = std::accumulate(columnWidth.begin(), columnWidth.begin() + at.x(), 0);
        const int y = std::accumulate(rowHeight.begin(), rowHeight.begin() + at.y(), 0);
        forms[size_t(k)]->move(x, y);
    }
}

// Cascade lays the windows down in their stacking order, the active window last, each a title
// bar lower and further right than the one below it: every title bar shows, and the active
// window stays on top. Where one diagonal would reach past the area's bottom, the windows go
// on in further columns side by side, each clear of the title bars before it; a window too
// large for its column is made to fit it at its picture's shape. Of the column counts, the
// fewest that leave every window its size win, else the one that shrinks them least.
void WinCascade(QMdiArea* area) {
    const QSize space = area->viewport()->size();
    std::vector<MfScreen*> forms;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder))
        if (auto* form = qobject_cast<MfScreen*>(w); form && WinForm(form->index()) == form && form->stateCode() == 0)
            forms.push_back(form);
    if (forms.empty()) return;
    const int n = int(forms.size());
    int step = 1;  // the frame and title bar above a client
    for (MfScreen* form : forms) step = std::max(step, form->widget()->y());
    std::vector<Shape> shapes;
    for (MfScreen* form : forms) shapes.emplace_back(form);
    // The box each window of a column must fit in with c columns.
    auto boxFor = [&](int c) {
        const int m = (n + c - 1) / c;
        return QSize(space.width() / c - (m - 1) * step, space.height() - (m - 1) * step);
    };
    // How much of its size the smallest-kept window keeps in that box; whether every title bar
    // is as wide as it needs.
    auto measure = [&](QSize box) {
        double kept = 1;
        bool legible = true;
        for (size_t k = 0; k < forms.size(); ++k) {
            const QSize size = forms[k]->size();
            QSize fitted = size;
            if (size.width() > box.width() || size.height() > box.height()) {
                fitted = box.width() > shapes[k].frame.width() && box.height() > shapes[k].frame.height() + shapes[k].panes
                             ? shapes[k].fit(box)
                             : QSize(0, 0);
                kept = std::min(kept, double(fitted.width()) / std::max(1, size.width()));
            }
            legible = legible && fitted.width() >= shapes[k].least.width() && fitted.height() >= shapes[k].least.height();
        }
        return std::make_pair(legible, kept);
    };
    int columns = 1;
    auto best = measure(boxFor(1));
    for (int c = 2; c <= n && !(best.first && best.second >= 1); ++c)
        if (const auto m = measure(boxFor(c)); m > best) {
            best = m;
            columns = c;
        }
    const QSize box = boxFor(columns);
    const int perColumn = (n + columns - 1) / columns;
    int left = 0;
    for (int first = 0; first < n; first += perColumn) {
        int right = left;
        for (int k = first; k < std::min(n, first + perColumn); ++k) {
            MfScreen* form = forms[size_t(k)];
            if (form->width() > box.width() || form->height() > box.height()) {
                // Fitted at its picture's shape, as Tile Vertical lays a window out.
                ActivatingWindow = 2;
                form->resize(form->size().boundedTo(box.expandedTo(QSize(1, 1))));
                ActivatingWindow = -1;
            }
            const QPoint at(left + (k - first) * step, (k - first) * step);
            form->move(at);
            right = std::max(right, at.x() + form->width());
        }
        left = right;
    }
}

// Minimized windows in a row along the bottom of the area.
void WinArrangeIcons(QMdiArea* area) {
    const QRect space = area->viewport()->rect();
    int x = 0;
    for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i)) {
        MfScreen* form = WinForm(i);
        if (!form || form->stateCode() != 1) continue;
        form->move(x, space.height() - form->height());
        x += form->width();
    }
}

WindowPlaces windowPlaces() {
    WindowPlaces places;
    for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i))
        if (MfScreen* form = WinForm(i)) places.emplace_back(i, form->stateCode() == 0 ? form->geometry() : QRect());
    return places;
}

void arrangeWindows(int16_t mode) {
    QMdiArea* area = WinMdiArea();
    if (!area) return;
    ActivatingWindow = mode;
    switch (mode) {
        case 0: break;  // the places follow the picture sizes, below
        case 1: WinTile(area, Qt::Horizontal); break;
        case 2: WinTile(area, Qt::Vertical); break;
        default: WinArrangeIcons(area); break;
    }
    ActivatingWindow = -1;
    if (mode == 0) {
        for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i))
            WinResizeTo(i, Windows[size_t(i)].Width, Windows[size_t(i)].Height);
        WinCascade(area);
    }
    gArranged = {mode <= 2 ? mode : int16_t(-1), windowPlaces()};
}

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
    bracketed([mode] { arrangeWindows(mode); });
}

void WinAreaResized(QSize before) {
    QMdiArea* area = WinMdiArea();
    if (!area || ActivatingWindow != -1) return;
    // Windows left as Tile or Cascade laid them are laid out again over the new area, and Auto
    // Tile tiles the windows whatever their places.
    if (gArranged.mode >= 0 && gArranged.places == windowPlaces()) {
        arrangeWindows(gArranged.mode);
        return;
    }
    if (AutoTileOn && WinCountKind(0) > 1) {
        arrangeWindows(1);
        return;
    }
    // Otherwise a window that was inside the area stays inside as far as it fits: the area
    // has no scroll bars to reach it.
    const QRect space = area->viewport()->rect();
    for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i)) {
        MfScreen* form = WinForm(i);
        if (!form || form->stateCode() != 0 || space.contains(form->geometry()) ||
            !QRect(QPoint(0, 0), before).contains(form->geometry()))
            continue;
        form->move(std::clamp(form->x(), 0, std::max(0, space.width() - form->width())),
                   std::clamp(form->y(), 0, std::max(0, space.height() - form->height())));
    }
}

void WinAutotile() {
    bracketed([] {
        AutoTileOn = !AutoTileOn;
        MnCheckAutotile();
        WinAutoArrange();
    });
}

void WinAutoArrange() {
    if (AutoTileOn && WinCountKind(0) > 1) WinArrange(1);
}

void WinCloseActive() {
    bracketed([] {
        const int16_t active = ActiveWindowIndex;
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
        }
    });
}

void WinCloseAll() {
    bracketed([] { WinCloseAllAsk(); });
}

void WinDefaultSize() {
    bracketed([] { WinRestoreDefaultSize(ActiveWindowIndex); });
}

void WinTipsTimer() {
    WinRelayoutTick();
    TipTimer();
}
