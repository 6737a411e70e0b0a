#include "screens/window_arrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>
#include <numeric>
#include <tuple>
#include <vector>

#include "screens/description_pane.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/settings_file.h"

namespace {

// What the last Tile or Cascade left: its mode and every window's place. While the windows
// stay there, a change of the area lays them out again.
using WindowPlaces = std::vector<std::pair<int16_t, QRect>>;
struct Arranged {
    int16_t mode = -1;
    WindowPlaces places;
};
Arranged gArranged;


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
    // The outer size as large as the picture's shape allows inside a cell, but as wide as the
    // title bar needs where the cell has the room, as tiling lays the window out (ScRelayout).
    QSize fit(QSize cell) const {
        const int room = std::max(0, cell.width() - frame.width());
        const int roomDown = std::max(0, cell.height() - frame.height());
        const QSize picture = shaped(cell);
        int width = picture.width(), height = picture.height() + panes;
        if (const int leastWidth = std::min(room, least.width() - frame.width()); width < leastWidth) {
            width = leastWidth;
            height = std::min(roomDown, int(width / aspect) + panes);
        }
        return {width + frame.width(), height + frame.height()};
    }
    // The picture's size at its shape inside the cell's client room.
    QSize shaped(QSize cell) const {
        const int room = std::max(0, cell.width() - frame.width());
        const int roomDown = std::max(0, cell.height() - frame.height());
        const int width = std::clamp(int((roomDown - panes) * aspect), 0, room);
        return {width, int(width / aspect)};
    }
    // Whether a window in that cell shows its whole title bar.
    bool legibleIn(QSize cell) const { return fit(cell).width() >= least.width() && cell.height() >= least.height(); }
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
    bool shapely = false;  // and every window at its picture's shape
};

// The grid tiling lays the windows in. Tile Horizontal sets them one above another and Tile
// Vertical side by side, as long as that uses the area within a tenth as well as the best
// grid; otherwise, where bands would leave most of the area empty, the grid whose windows
// cover the most of it wins (of grids alike, the one nearer the menu's direction). Grids
// where a window must be wider than its picture to show its title bar come after those where
// none must, grids where a title bar would be cut short come last; with nothing else left,
// the widest narrowest window wins.
Grid tileGrid(const std::vector<MfScreen*>& forms, QSize space, Qt::Orientation orientation) {
    const int n = int(forms.size());
    std::vector<Shape> shapes;
    for (MfScreen* form : forms) shapes.emplace_back(form);
    auto measure = [&](int columns, int rows) {
        Grid g{columns, rows, 0, space.width() / columns, true, true};
        const QSize cell(space.width() / columns, space.height() / rows);
        for (const Shape& shape : shapes) {
            const QSize size = shape.fit(cell);
            // What the pictures show counts, not a window wider than its picture.
            const QSize picture = shape.shaped(cell);
            g.covered += double(picture.width()) * picture.height();
            g.narrowest = std::min(g.narrowest, size.width());
            g.legible = g.legible && shape.legibleIn(cell);
            g.shapely = g.shapely && picture.width() + shape.frame.width() >= shape.least.width();
        }
        g.shapely = g.shapely && g.legible;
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
        if (a.shapely != b.shapely) return a.shapely;
        if (a.legible != b.legible) return a.legible;
        if (!a.legible) return std::tie(a.narrowest, a.covered) > std::tie(b.narrowest, b.covered);
        if (a.covered != b.covered) return a.covered > b.covered;
        return horizontal ? a.rows > b.rows : a.columns > b.columns;
    };
    const Grid best = *std::min_element(grids.begin(), grids.end(), better);
    const Grid bands = horizontal ? measure(1, n) : measure(n, 1);
    return bands.legible && bands.shapely == best.shapely && bands.covered >= best.covered * 0.9 ? bands : best;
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
// window stays on top. Where one diagonal would reach past the area, the windows go on in
// further stacks, side by side and then in rows, each clear of the stacks before it; a window
// too large for its stack's room is made to fit it at its picture's shape, never narrower than
// its title bar needs. Of the stack grids, the fewest stacks that leave every window its size
// win, else the one that shrinks them least with every title bar whole.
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
    struct Stacks {
        int columns = 1, rows = 1;
        QSize box;  // the room of each window of a stack
    };
    auto stacksFor = [&](int columns, int rows) {
        const int m = (n + columns * rows - 1) / (columns * rows);
        return Stacks{columns, rows, QSize(space.width() / columns - (m - 1) * step, space.height() / rows - (m - 1) * step)};
    };
    // Whether every title bar is whole, and how much of its size the smallest-kept window keeps.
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
            legible = legible && fitted.width() >= shapes[k].least.width() && box.height() >= shapes[k].least.height();
        }
        return std::make_pair(legible, kept);
    };
    Stacks chosen = stacksFor(1, 1);
    auto best = measure(chosen.box);
    for (int count = 2; count <= n && !(best.first && best.second >= 1); ++count)
        for (int columns = 1; columns <= count; ++columns) {
            if (count % columns) continue;
            const Stacks s = stacksFor(columns, count / columns);
            if (s.box.width() < 1 || s.box.height() < 1) continue;
            if (const auto m = measure(s.box); m > best) {
                best = m;
                chosen = s;
            }
        }
    const QSize box = chosen.box.expandedTo(QSize(1, 1));
    const int perStack = (n + chosen.columns * chosen.rows - 1) / (chosen.columns * chosen.rows);
    // Stacks fill a row from the left, each beside the one before; a row starts below the
    // lowest window of the row above.
    int left = 0, top = 0, rowBottom = 0, inRow = 0;
    for (int first = 0; first < n; first += perStack) {
        if (inRow == chosen.columns) {
            left = 0;
            top = rowBottom;
            inRow = 0;
        }
        int right = left;
        for (int k = first; k < std::min(n, first + perStack); ++k) {
            MfScreen* form = forms[size_t(k)];
            if (form->width() > box.width() || form->height() > box.height()) {
                // Fitted at its picture's shape, as Tile Vertical lays a window out.
                ActivatingWindow = 2;
                form->resize(form->size().boundedTo(box));
                ActivatingWindow = -1;
            }
            const QPoint at(left + (k - first) * step, top + (k - first) * step);
            form->move(at);
            right = std::max(right, at.x() + form->width());
            rowBottom = std::max(rowBottom, at.y() + form->height());
        }
        left = right;
        ++inRow;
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

}  // namespace

void WinForgetArrangement() { gArranged = {}; }

void WinArrangeWindows(int16_t mode) { arrangeWindows(mode); }

void WinFitInside(int16_t index) {
    MfScreen* form = WinForm(index);
    QMdiArea* area = WinMdiArea();
    if (!form || !area || form->stateCode() != 0) return;
    const QSize space = area->viewport()->size();
    if (space.isEmpty() || (form->width() <= space.width() && form->height() <= space.height())) return;
    // Laid out as a tiled window: as large as the picture's shape allows inside the area.
    const int16_t arranging = ActivatingWindow;
    ActivatingWindow = 2;
    form->resize(form->size().boundedTo(space));
    ActivatingWindow = arranging;
}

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
