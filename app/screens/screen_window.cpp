#include "screens/screen_window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <cmath>
#include <map>
#include <memory>

#include "gdi/fonts.h"
#include "screens/picture_box_drawing.h"
#include "screens/screen_drawing.h"
#include "screens/window_table.h"
#include "shell/accessible_tree.h"
#include "shell/dialog_stack.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/settings_file.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "help_ids.h"
#include "text_ids.h"

namespace {

int windowHelpId(bool pictureFile) { return pictureFile ? hlp::PictureWindow : hlp::ScreenWindow; }

// Hands a change of the area's size on to the window table once the change has settled: a
// drag of the main window's frame resizes the area many times.
class AreaSizeWatch : public QObject {
public:
    explicit AreaSizeWatch(QMdiArea* area) : QObject(area), area_(area) { area->viewport()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == area_->viewport() && !pending_) {
            pending_ = true;
            before_ = static_cast<QResizeEvent*>(event)->oldSize();
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                if (before_.isValid() && before_ != area_->viewport()->size()) WinAreaResized(before_);
            });
        }
        return false;
    }

private:
    QMdiArea* area_;
    bool pending_ = false;
    QSize before_;
};

// Watches the MDI area once: activation of a screen window makes it the active window;
// with no window left current, none is active. Changes of its size go to the window table.
void watchActivation(QMdiArea* area) {
    if (!area || area->property("screenWatch").toBool()) return;
    area->setProperty("screenWatch", true);
    new AreaSizeWatch(area);
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [area](QMdiSubWindow* w) {
        if (auto* form = qobject_cast<MfScreen*>(w)) {
            const int16_t index = form->index();
            if (WinIsUsed(index)) {
                WinSetActive(index);
                const int id = windowHelpId(WinIsPictureFile(index));
                if (MfMain* main = MfMain::instance()) main->setProperty("helpContextId", id);
            }
        } else if (!area->currentSubWindow()) {
            ActiveWindowIndex = 0;
            MnRefresh();
        }
    });
}

}  // namespace

// ---- the form ----

MfScreen::MfScreen() {
    AccInstallShownOnly();
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* area = new QWidget;
    area->setAutoFillBackground(true);
    setWidget(area);
    PbGraph = new PictureBoxView(area);
    // Moving over the picture or the form's own surface clears the status help.
    for (QWidget* surface : {static_cast<QWidget*>(area), static_cast<QWidget*>(PbGraph)}) {
        surface->setMouseTracking(true);
        surface->installEventFilter(this);
    }
    TbDescription = new QPlainTextEdit(area);
    TbDescription->setFrameStyle(QFrame::NoFrame);
    TbDescription->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TbDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TbDescription->document()->setDocumentMargin(0);
    TbDescription->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TbDescription->hide();
    LnDescr = new QFrame(area);
    LnDescr->setFrameStyle(QFrame::NoFrame);
    LnDescr->setAutoFillBackground(true);
    LnDescr->hide();
    for (QLabel*& l : TbStatHead) {
        l = new QLabel(area);
        l->hide();
    }
    TbStatus = new QPlainTextEdit(area);
    TbStatus->hide();
    LnStatus = new QFrame(area);
    LnStatus->hide();
    TbStatus->setProperty("helpContextId", hlp::ScreenWindowStatus);
    QObject::connect(TbDescription, &QPlainTextEdit::textChanged, this, [this] { DescrChanged(this); });
    // Screen readers read the picture by the window's title, the box below it by its purpose.
    QObject::connect(this, &QWidget::windowTitleChanged, PbGraph, &QWidget::setAccessibleName);
}

int16_t MfScreen::index() const { return int16_t(Tag.toInt()); }

void MfScreen::load() {
    if (loaded_) return;
    loaded_ = true;
    Tag = QString::number(LastCreatedWindow);
    const int16_t i = index();
    WinSetActiveIndex(i);
    const bool picture = WinIsPictureFile(i);
    setProperty("helpContextId", windowHelpId(picture));
    PbGraph->setProperty("helpContextId", windowHelpId(picture));
    TbDescription->setProperty("helpContextId", picture ? hlp::PictureWindowDescription : hlp::ScreenWindowDescription);
    TbDescription->setAccessibleName(LangGetString(txt::LabelDescription));
    if (MfMain* main = MfMain::instance()) main->setProperty("helpContextId", windowHelpId(picture));
    QMdiArea* area = WinMdiArea();
    watchActivation(area);
    // The icon before the first show: an active window's title bar keeps the icon it was shown with.
    if (windowIcon().cacheKey() != WinIcon(i).cacheKey()) setWindowIcon(WinIcon(i));
    if (area && !mdiArea()) area->addSubWindow(this);
    // A new window is painted first with its picture: whatever pumps messages before its first
    // drawing (the progress display of the decode) leaves it unpainted.
    setUpdatesEnabled(false);
    show();  // a child window shows as it loads
    WinPlace(i);
}

void MfScreen::unload() {
    if (!loaded_) return;
    unloading_ = true;
    const int16_t i = index();
    loaded_ = false;
    // Back to normal while still in the area, which undoes what it did to maximise or minimise
    // the window: the form's next window opens as a new one, at its own picture's size.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    hide();
    if (QMdiArea* area = mdiArea()) area->removeSubWindow(this);
    setParent(nullptr);
    // The form comes back as a new one would: with no title to carry into its next window.
    setWindowTitle(QString());
    setUpdatesEnabled(true);
    WinFreeRecord(i);
    if (ActiveWindowIndex == i) ActiveWindowIndex = 0;
    MnRefresh();
    if (WinCountKind(0) == 0)
        if (MfMain* main = MfMain::instance()) main->setProperty("helpContextId", hlp::MainWindow);
    TbDescription->clear();
    PbDefGraph.clearPicture();
    PbGraph->box().clearPicture();
    unloading_ = false;
}

void MfScreen::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!loaded_ || unloading_) return;
    // The close button asks like File > Close, and only while nothing else runs.
    if (!PrjIsIdle() || !WinAskSave(index(), true)) return;
    unload();
    WinAutoRetile();
}

int MfScreen::clientWidth() const { return widget()->width(); }
int MfScreen::clientHeight() const { return widget()->height(); }

void MfScreen::setClientSize(int width, int height) {
    if (isMaximized() || isMinimized()) return;
    const QSize wanted(std::max(width, 1), std::max(height, 1));
    // The frame is what the window has around its client once its layout has run; a window
    // that has just been shown may not have laid out yet, so look again after the resize.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (layout()) layout()->activate();
        const QSize client = widget()->size();
        if (client == wanted) return;
        resize(size() + wanted - client);
    }
}

int16_t MfScreen::stateCode() const { return isMinimized() ? 1 : isMaximized() ? 2 : 0; }

void MfScreen::setStateCode(int16_t state) {
    if (state == 1) showMinimized();
    else if (state == 2) showMaximized();
    else showNormal();
}

void MfScreen::setBackColour(const QColor& colour) {
    backColour = colour;
    QPalette p = widget()->palette();
    p.setColor(QPalette::Window, colour);
    widget()->setPalette(p);
}

void MfScreen::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    if (loaded_ && !unloading_) WinOnResize(index());
}

void MfScreen::changeEvent(QEvent* event) {
    QMdiSubWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && loaded_ && !unloading_) WinOnResize(index());
}

void MfScreen::keyPressEvent(QKeyEvent* event) {
    const int shift = (event->modifiers() & Qt::ShiftModifier ? 1 : 0) | (event->modifiers() & Qt::ControlModifier ? 2 : 0) |
                      (event->modifiers() & Qt::AltModifier ? 4 : 0);
    MnKeyCopy(event->key(), shift);
    QMdiSubWindow::keyPressEvent(event);
}

bool MfScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && (watched == PbGraph || watched == widget())) MouseRefresh();
    if (watched == PbGraph) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton &&
            PrjIsIdle() && WinIsValidIndex(index())) {
            MnPopupScreen(index());
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

MfScreen* ScreenForm(int16_t number) {
    // A form lives to the end of the program and serves every later window of its number;
    // the table is never torn down, so an unloaded form is never left without an owner.
    static auto& forms = *new std::map<int16_t, QPointer<MfScreen>>;
    if (number < 1 || number > 100) return nullptr;
    QPointer<MfScreen>& form = forms[number];
    if (!form) form = new MfScreen;
    return form;
}

MfScreen* WinForm(int16_t index) {
    if (WinKind(index) != WindowScreen) return nullptr;
    MfScreen* form = ScreenForm(WinNumber(index));
    return form && form->isLoaded() && form->index() == index ? form : nullptr;
}

// ---- layout ----

void FrmShowPane(MfScreen* form, int16_t index) {
    if (!form) return;
    const bool visible = form->PbGraph->isVisible();
    form->PbGraph->hide();
    int height = form->clientHeight();
    if (!WinIsMaximized(index) && WinDescrVisible(index) && form->LnDescr->isVisible()) height = form->LnDescr->y();
    height = std::max(height, 1);
    const int width = form->clientWidth();
    form->paneWidth = width;
    // A window kept as wide as its title bar needs may be wider than its picture's shape: the
    // picture keeps its shape in the middle.
    const double a = ScAspectRatio(index);
    const int shaped = std::max(1, int(std::floor(height * a + 1e-9)));
    if (form->stateCode() == 0 && width > int(std::floor((height + 1) * a + 1e-9)) && shaped < width)
        form->PbGraph->place((width - shaped) / 2, 0, shaped, height);
    else form->PbGraph->place(0, 0, width, height);
    form->PbGraph->setVisible(visible);
}

double ScAspectRatio(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form || form->PbDefGraph.height() < 1) return 1;
    return double(form->PbDefGraph.width()) / form->PbDefGraph.height();
}

void WinPlace(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form) return;
    WindowType& w = Windows[size_t(index)];
    int32_t width = w.Position.DefaultWidth, height = w.Position.DefaultHeight;
    if (width == 0 && height == 0) {
        width = w.Kind == WindowSweep ? 792 : 642;
        height = w.Kind == WindowSweep ? 560 : 442;
    }
    form->PbGraph->place(0, 0, form->PbGraph->box().width(), form->PbGraph->box().height());
    form->PbDefGraph.setPixelSize(width, height);
    w.Width = width;
    w.Height = height;
    if (form->stateCode() == 0 && !(w.Position.Left == kPositionNotSet && w.Position.Top == kPositionNotSet))
        form->move(w.Position.Left, w.Position.Top);
    // The resize this makes lays the window out (PbGraph gets its place).
    if (w.Position.ClientWidth == 0 && w.Position.ClientHeight == 0) form->setClientSize(width, height);
    else form->setClientSize(w.Position.ClientWidth, w.Position.ClientHeight);
    WinFitInside(index);
    WinKeepInside(index);
}

void WinOnResize(int16_t index) {
    if (!WinIsUsed(index) || WinIsLayoutBusy(index)) return;
    WindowType& w = Windows[size_t(index)];
    if (WinIsDrawn(index) && ActivatingWindow == -1 && (QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        w.RelayoutPending = true;
        RelayoutWaiting = true;
        return;
    }
    WinUpdateDescr(index);
}

void WinRelayoutTick() {
    if (!RelayoutWaiting) {
        RelayoutTicks = 0;
        return;
    }
    if ((QGuiApplication::mouseButtons() & Qt::LeftButton) && ++RelayoutTicks < 25) return;
    RelayoutTicks = 0;
    RelayoutWaiting = false;
    for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(i))
        if (Windows[size_t(i)].RelayoutPending) {
            Windows[size_t(i)].RelayoutPending = false;
            WinUpdateDescr(i);
            if (Windows[size_t(i)].RelayoutPending) RelayoutWaiting = true;
        }
}

void WinUpdateDescr(int16_t index) {
    if (!WinIsUsed(index) || WinIsLayoutBusy(index)) return;
    WindowType& w = Windows[size_t(index)];
    w.RelayoutPending = false;
    if (WinIsMinimized(index)) return;
    WinSetLayoutBusy(true, index);
    if (w.Kind == WindowScreen) ScRelayout(index);
    WinSetLayoutBusy(false, index);
    MnRefresh();
}

namespace {

// Whole pixels of a size computed through the aspect ratio; the small bias keeps a quotient
// that is whole in exact arithmetic from falling one pixel short in floating point.
int32_t wholePixels(double v) { return int32_t(std::floor(v + 1e-9)); }

int32_t panesHeight(int16_t index) { return DescrPaneHeight(index) + SstHeight(index); }

// The width that keeps the aspect ratio at the target height, with the description's
// height taken into account.
int32_t ScFitWidthToHeight(int16_t index, int32_t h) {
    MfScreen* form = WinForm(index);
    const double a = ScAspectRatio(index);
    if (!form || !WinDescrVisible(index)) return std::max(1, wholePixels(h * a));
    const double needed = form->clientWidth() / a + panesHeight(index);
    const int32_t width = std::max(1, wholePixels(form->clientWidth() * h / needed));
    DescrFitFont(index, width);
    return width;
}

// Width decides: the height follows from the aspect ratio and the panes.
void fitHeightToWidth(MfScreen* form, int16_t index, int32_t width) {
    form->setClientSize(width, wholePixels(width / ScAspectRatio(index) + panesHeight(index)));
}

}  // namespace

void ScRelayout(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form) return;
    if (form->stateCode() == 2) {
        DescrPlacePane(index);
        FrmShowPane(form, index);
        DrawScreenWindow(index);
        return;
    }
    const int32_t H = std::max(form->clientHeight(), 1);
    const double a = ScAspectRatio(index);
    switch (ActivatingWindow) {
        case 0: break;
        // Both tilings make the window as large as its picture's shape allows inside the cell
        // the arrangement gave it: a height that decides alone would reach past the cell's
        // width, past the area's edge and over the window beside it.
        case 1:
        case 2: {
            DescrFitFont(index, form->clientWidth());
            int32_t W = form->clientWidth();
            const int32_t needed = wholePixels(W / a + panesHeight(index));
            int32_t height = needed;
            if (form->clientHeight() < needed) {
                W = ScFitWidthToHeight(index, form->clientHeight());
                height = form->clientHeight();
            }
            // Never narrower than the title bar needs, where the cell has the room: a tall
            // picture then shows at its shape inside the wider window.
            const int32_t least = std::min(form->clientWidth(), form->minimumSizeHint().width() - (form->width() - form->clientWidth()));
            if (W < least) {
                W = least;
                height = std::min(form->clientHeight(), wholePixels(W / a + panesHeight(index)));
            }
            form->setClientSize(W, height);
            DescrFitFont(index, form->clientWidth());
            break;
        }
        default: {
            const int32_t W = std::max(form->clientWidth(), 1);
            const bool widthChanged = form->paneWidth != W;
            const bool heightChanged = form->PbGraph->height() != H;
            DescrFitFont(index, W);
            bool widthDecides = widthChanged && !heightChanged;
            if (widthChanged == heightChanged) {
                const int32_t dW = std::abs(form->clientWidth() - form->paneWidth);
                const int32_t dH =
                    std::abs(form->clientHeight() - form->PbGraph->height() + DescrPaneHeight(index) - SstHeight(index));
                widthDecides = dW > dH;
            }
            // A layout with nothing resized (a change of state such as activation) keeps the
            // size: a window that tiling made wider than its picture stays so.
            if (!widthChanged && !heightChanged) {}
            else if (widthDecides) fitHeightToWidth(form, index, W);
            else form->setClientSize(ScFitWidthToHeight(index, form->clientHeight()), form->clientHeight());
            DescrFitFont(index, form->clientWidth());
            break;
        }
    }
    DescrPlacePane(index);
    FrmShowPane(form, index);
    DrawScreenWindow(index);
}

void WinResizeTo(int16_t index, int32_t width, int32_t height) {
    MfScreen* form = WinForm(index);
    if (!form) return;
    const bool busy = WinIsLayoutBusy(index);
    WinSetLayoutBusy(true, index);
    form->setStateCode(0);
    form->setClientSize(width, height);
    DescrFitFont(index, form->clientWidth());
    form->setClientSize(width, height + panesHeight(index));
    WinSetLayoutBusy(busy, index);
    if (form->PbGraph->width() != width || form->PbGraph->height() != height) WinUpdateDescr(index);
}
