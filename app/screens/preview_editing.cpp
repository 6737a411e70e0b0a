/*
 * Turns mouse and arrow-key input on the preview page into selecting, moving and resizing
 * pictures. A single shared PreviewGesture holds the drag state (0 none, 1 to 8 the handles
 * clockwise from the top edge, 9 move), the anchor point and whether a rubber band is on screen.
 * Each step removes the old band, clamps the change to the margin, updates the selected picture's
 * view rectangle and draws the new band. Releasing the mouse button or the modifier key commits
 * the rectangle as a placement and redraws what the change uncovered. Bands are drawn with xor, so
 * OutlineHidden must match whether a band is showing.
 */
#include "screens/preview_editing.h"

#include "screens/preview_drawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {


// A selected index of -1, or one at or past the picture count, means no selection.
bool hasSelection(const PrintPageType& p) { return p.SelectedPicture >= 0 && p.SelectedPicture < PrnPictureCount(p); }

// Only valid when hasSelection holds.
PrintRectType& selectedRect(PrintPageType& p) { return p.Pictures[p.SelectedPicture].ViewRect; }

void showPosition(int16_t page) {
    // The position display is an optional callback; if it is unset, nothing is shown.
    if (PrvControls().showPosition) PrvControls().showPosition(page);
}

bool in(int16_t state, std::initializer_list<int16_t> states) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

}  // namespace

PreviewGesture& PrvGesture() {
    // One gesture serves the whole preview, not one per page.
    static PreviewGesture gesture;
    return gesture;
}

bool PrvHitRect(int16_t x, int16_t y, const PrintRectType& r) {
    // The hit area starts 2 pixels left of and above the rectangle and ends one pixel past its
    // last column and row: for Left 10 and Width 20, x runs from 8 to 30.
    return x >= r.Left - 2 && x <= r.Left + r.Width && y >= r.Top - 2 && y <= r.Top + r.Height;
}

int16_t PrvPictureAt(int16_t x, int16_t y, int16_t page) {
    const PrintPageType& p = PrnPage(page);
    const int16_t n = PrnPictureCount(p);
    // The selected picture is tested first, so it wins over any picture drawn on top of it.
    if (n > 0 && hasSelection(p) && PrvHitRect(x, y, p.Pictures[p.SelectedPicture].ViewRect)) return p.SelectedPicture;
    // The rest are tried from the highest Order down, that is from the one drawn last; within each
    // Order the first index wins, as in PrvDrawPending.
    for (int16_t z = int16_t(n - 1); z >= 0; --z)
        for (int16_t i = 0; i < n; ++i)
            if (i != p.SelectedPicture && p.Pictures[i].Order == z && PrvHitRect(x, y, p.Pictures[i].ViewRect)) return i;
    return -1;
}

int16_t PrvHandleAt(int16_t picture, int16_t x, int16_t y, int16_t page) {
    const PrintPageType& p = PrnPage(page);
    // Returns 0 for an invalid picture, such as the -1 that PrvPictureAt gives when nothing is
    // hit.
    if (picture < 0 || picture >= PrnPictureCount(p)) return 0;
    const PrintRectType& r = p.Pictures[picture].ViewRect;
    const int32_t L = r.Left, T = r.Top, W = r.Width, H = r.Height;
    if (y < T - 2 || y > T + H + 1 || x < L - 2 || x > L + W + 1) return 0;
    // The top zone is tested before the bottom one. For L 10, T 10, W 40 and H 30, the point
    // (11,25) is in the left zone only and gives 7, while (48,38) is in the bottom zone and past x
    // 46, and gives 4.
    const bool left = x <= L + 2, top = y <= T + 2, bottom = y >= T + H - 3;
    const bool beforeRight = x < L + W - 3;
    if (top) return left ? 8 : beforeRight ? 1 : 2;
    if (!bottom) return left ? 7 : beforeRight ? 9 : 3;
    return left ? 6 : beforeRight ? 5 : 4;
}

int16_t PrvPointerFor(int16_t dragState) {
    static const Qt::CursorShape shapes[10] = {Qt::ArrowCursor,   Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                               Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                               Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeFDiagCursor,
                                               Qt::SizeAllCursor};
    // Opposite handles share a shape: 1 and 5 vertical, 3 and 7 horizontal, 2 and 6 one diagonal,
    // 4 and 8 the other. Any state outside 0 to 9 gets the arrow.
    return int16_t(shapes[dragState >= 0 && dragState <= 9 ? dragState : 0]);
}

bool PrvClampDelta(int16_t& dx, int16_t& dy, int16_t page) {
    PrintPageType& p = PrnPage(page);
    if (!hasSelection(p)) return false;
    const PrintRectType& r = selectedRect(p);
    const PrintRectType m = PrvMarginRect(page);
    const int16_t s = PrvGesture().DragState;
    bool limited = false;
    auto limit = [&](int16_t& d, int32_t value) {
        d = int16_t(value);
        limited = true;
    };
    // Only the edges the state moves are limited: the right one for 2, 3, 4 and 9, the left for 6,
    // 7, 8 and 9, the bottom for 4, 5, 6 and 9, the top for 1, 2, 8 and 9. With the right edge at
    // 490, the margin's right edge at 500 and dx 15 in state 3, dx becomes 10 and the result is
    // true.
    if (dx > 0 && in(s, {2, 3, 4, 9}) && r.Left + r.Width + dx > m.Left + m.Width) limit(dx, m.Left + m.Width - (r.Left + r.Width));
    if (dx < 0 && in(s, {6, 7, 8, 9}) && r.Left + dx < m.Left) limit(dx, m.Left - r.Left);
    if (dy > 0 && in(s, {4, 5, 6, 9}) && r.Top + r.Height + dy > m.Top + m.Height) limit(dy, m.Top + m.Height - (r.Top + r.Height));
    if (dy < 0 && in(s, {1, 2, 8, 9}) && r.Top + dy < m.Top) limit(dy, m.Top - r.Top);
    return limited;
}

void PrvResizeStep(int16_t dx, int16_t dy, int16_t page) {
    PrintPageType& p = PrnPage(page);
    if (!hasSelection(p)) return;
    PrintRectType& r = selectedRect(p);
    const bool lock = PrvKeepsAspect(p.SelectedPicture, page);
    const double a = PrnPictureAspect(p.SelectedPicture, page);
    // With the aspect locked, a is width per height: dragging the bottom edge (5) down by 10 with
    // a at 2 gives H + 10 and W + 20. In the corner states the larger of dx and dy drives the
    // change.
    int32_t L = int16_t(r.Left), T = int16_t(r.Top), W = int16_t(r.Width), H = int16_t(r.Height);
    const bool horizontal = std::abs(dx) > std::abs(dy);
    // These move one edge and take the same amount off the size, so the opposite edge stays put.
    auto top = [&] { T += dy, H -= dy; };
    auto left = [&] { L += dx, W -= dx; };
    switch (PrvGesture().DragState) {
    case 1:
        top();
        if (lock) W = PrnRound16(W - dy * a);
        break;
    case 2:
        // In the locked horizontal case, T rises by dx / a, so the bottom edge stays where it was.
        if (!lock) top(), W += dx;
        else if (horizontal) W += dx, H = PrnRound16(dx / a + H), T = PrnRound16(T - dx / a);
        else top(), W = PrnRound16(W - dy * a);
        break;
    case 3:
        W += dx;
        if (lock) H = PrnRound16(dx / a + H);
        break;
    case 4:
        if (!lock) W += dx, H += dy;
        else if (horizontal) W += dx, H = PrnRound16(dx / a + H);
        else H += dy, W = PrnRound16(dy * a + W);
        break;
    case 5:
        H += dy;
        if (lock) W = PrnRound16(dy * a + W);
        break;
    case 6:
        if (!lock) left(), H += dy;
        else if (horizontal) left(), H = PrnRound16(H - dx / a);
        else H += dy, W = PrnRound16(dy * a + W), L = PrnRound16(L - dy * a);
        break;
    case 7:
        left();
        if (lock) H = PrnRound16(H - dx / a);
        break;
    case 8:
        if (!lock) left(), top();
        else if (horizontal) left(), H = PrnRound16(H - dx / a), T = PrnRound16(dx / a + T);
        else top(), W = PrnRound16(W - dy * a), L = PrnRound16(dy * a + L);
        break;
    default:
        // States 0 and 9 change nothing here; PrvDragStep does a move itself.
        return;
    }
    W = std::max(W, 8);
    H = std::max(H, 8);
    const PrintRectType m = PrvMarginRect(page);
    // A result outside the margin is dropped as a whole and the rectangle keeps its old value;
    // this also covers sides changed through the aspect, which PrvClampDelta does not limit.
    if (L >= m.Left && T >= m.Top && L + W <= m.Left + m.Width && T + H <= m.Top + m.Height) r = {L, T, W, H};
}

void PrvDrawRubberBand(int16_t dragState, const PrintRectType& r) {
    QPainter p(&PrvPageImage());
    // Only the dots invert what lies under them, so the same band drawn again is gone.
    QPen pen(Qt::white, 0, Qt::DotLine);
    p.setPen(pen);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const int32_t L = r.Left, T = r.Top, R = r.Left + r.Width - 1, B = r.Top + r.Height - 1;
    // A move, or no drag at all, shows the whole rectangle.
    if (dragState == 0 || dragState == 9) {
        p.drawRect(QRect(QPoint(L, T), QPoint(R, B)).adjusted(0, 0, -1, -1));
        return;
    }
    // Four edges that start at the corner staying in place.
    QPoint from;
    switch (dragState) {
    // Dragging the right edge (3), for example, keeps the top-left corner in place.
    case 1: case 2: from = {L, B}; break;
    case 3: case 4: case 5: from = {L, T}; break;
    case 6: case 7: from = {R, T}; break;
    default: from = {R, B}; break;
    }
    const QPoint far(from.x() == L ? R : L, from.y() == T ? B : T);
    p.drawLine(from, QPoint(far.x(), from.y()));
    p.drawLine(from, QPoint(from.x(), far.y()));
    p.drawLine(QPoint(far.x(), from.y()), far);
    p.drawLine(QPoint(from.x(), far.y()), far);
}

bool PrvDragStep(int16_t& dx, int16_t& dy, int16_t page) {
    PreviewGesture& g = PrvGesture();
    PrintPageType& p = PrnPage(page);
    if (g.DragState == 0 || !hasSelection(p)) return false;
    PrintRectType& r = selectedRect(p);
    // The band at the old rectangle must go before r changes, since an xor band can only be
    // removed where it was drawn. When OutlineHidden is set, as at the start of a gesture, there
    // is none to remove.
    if (!g.OutlineHidden) PrvDrawRubberBand(g.DragState, r);
    g.OutlineHidden = false;
    const bool limited = PrvClampDelta(dx, dy, page);
    if (g.DragState == 9) {
        // A move is clamped on all four edges, so it stays inside the margin without a further
        // check.
        r.Left += dx;
        r.Top += dy;
    } else {
        PrvResizeStep(dx, dy, page);
    }
    PrvDrawRubberBand(g.DragState, r);
    showPosition(page);
    // dx and dy come back holding what was actually applied.
    return limited;
}

void PrvCommitDrag(int16_t page) {
    PrintPageType& p = PrnPage(page);
    PreviewGesture& g = PrvGesture();
    if (!hasSelection(p)) return;
    const int16_t s = p.SelectedPicture;
    PagePictureType& pic = p.Pictures[s];
    // The snapshot lets the old placement be compared and erased; nothing is redrawn when the
    // placement is unchanged.
    const PagePictureType before = pic;
    PrvRectToPlacement(pic.ViewRect, pic, page);
    if (!g.OutlineHidden) PrvDrawRubberBand(g.DragState, pic.ViewRect);
    g.OutlineHidden = true;
    if (PrvPlacementDiffers(before, pic)) {
        PrvErasePicture(s, before, page);
        PrvDrawPending(page);
    }
    PrvRefreshView();
}

void PrvStepSelection(int16_t delta, int16_t page) {
    const PrintPageType& p = PrnPage(page);
    const int16_t n = PrnPictureCount(p);
    if (n < 2) return;
    // Wraps around: with 3 pictures, stepping forward from 2 gives 0, and stepping back from 0
    // gives 2; from no selection (-1), forward gives 0.
    int16_t next = int16_t(p.SelectedPicture + delta);
    if (next >= n) next = 0;
    if (next < 0) next = int16_t(n - 1);
    PrvSelectPicture(next, page);
}

void PrvMouseDown(double x, double y, int16_t page) {
    PreviewGesture& g = PrvGesture();
    const int16_t px = PrnRound16(x), py = PrnRound16(y);
    const int16_t i = PrvPictureAt(px, py, page);
    if (i >= 0 && i != PrnPage(page).SelectedPicture) PrvSelectPicture(i, page);
    // A click off every picture gives handle 0, so no drag starts and the selection stays as it
    // was.
    g.DragState = PrvHandleAt(i, px, py, page);
    g.PointerShape = PrvPointerFor(g.DragState);
    if (g.DragState != 0) {
        g.AnchorX = px;
        g.AnchorY = py;
        // Set so the first move does not try to remove a band that was never drawn.
        g.OutlineHidden = true;
    }
}

void PrvMouseMove(double x, double y, bool buttonDown, int16_t page) {
    PreviewGesture& g = PrvGesture();
    if (!buttonDown) {
        const int16_t px = PrnRound16(x), py = PrnRound16(y);
        g.PointerShape = PrvPointerFor(PrvHandleAt(PrvPictureAt(px, py, page), px, py, page));
        return;
    }
    if (g.DragState == 0) return;
    // Deltas are measured from the anchor, not from the last event.
    int16_t dx = PrnRound16(x - g.AnchorX), dy = PrnRound16(y - g.AnchorY);
    // After a clamped step the anchor jumps to the pointer, dropping the part beyond the margin;
    // otherwise it advances by the delta that was applied.
    if (PrvDragStep(dx, dy, page)) {
        g.AnchorX = PrnRound16(x);
        g.AnchorY = PrnRound16(y);
    } else {
        g.AnchorX = int16_t(g.AnchorX + dx);
        g.AnchorY = int16_t(g.AnchorY + dy);
    }
    PrvRefreshView();
}

void PrvMouseUp(int16_t page) {
    PreviewGesture& g = PrvGesture();
    if (g.DragState == 0) return;
    PrvCommitDrag(page);
    g.DragState = 0;
}

bool PrvArrowKey(int key, int modifiers, int16_t page) {
    PreviewGesture& g = PrvGesture();
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    const int16_t step = (key == Qt::Key_Left || key == Qt::Key_Up) ? -1 : 1;
    // Ctrl with any of the keys steps the selection, and plain keys return false so that the
    // caller handles them.
    if (modifiers & Qt::ControlModifier) {
        PrvStepSelection(step, page);
        return true;
    }
    const bool shift = modifiers & Qt::ShiftModifier, alt = modifiers & Qt::AltModifier;
    if (!shift && !alt) return false;
    if (PrnPictureCount(PrnPage(page)) == 0) return true;
    auto start = [&] {
        // Only the first key of a keyboard gesture sets OutlineHidden, because no band has been
        // drawn yet.
        if (g.KeyGestureIdle) {
            g.OutlineHidden = true;
            g.KeyGestureIdle = false;
        }
    };
    // Alt takes over from any other state.
    if (alt) {
        start();
        g.DragState = 9;
    } else if (horizontal) {
        // Shift resizes by one pixel. The first key picks the edge (7 or 3 here, 1 or 5 below),
        // and that edge is kept until Shift is released, so Shift+Right followed by Shift+Left
        // moves the right edge back. A key for the other axis is swallowed while it does nothing.
        if (!in(g.DragState, {0, 3, 7, 9})) return true;
        start();
        if (g.DragState != 3 && g.DragState != 7) g.DragState = step < 0 ? 7 : 3;
    } else {
        if (!in(g.DragState, {0, 1, 5, 9})) return true;
        start();
        if (g.DragState != 1 && g.DragState != 5) g.DragState = step < 0 ? 1 : 5;
    }
    int16_t dx = horizontal ? step : 0, dy = horizontal ? 0 : step;
    if (g.DragState != 0 && !PrvDragStep(dx, dy, page)) {
        g.AnchorX = int16_t(g.AnchorX + dx);
        g.AnchorY = int16_t(g.AnchorY + dy);
    }
    PrvRefreshView();
    return true;
}

void PrvModifierReleased(int key, int16_t page) {
    PreviewGesture& g = PrvGesture();
    // Releasing Shift commits an edge resize (1, 3, 5 or 7) and releasing Alt commits a move; any
    // other release leaves the gesture running.
    const bool ends = (key == Qt::Key_Shift && in(g.DragState, {1, 3, 5, 7})) || (key == Qt::Key_Alt && g.DragState == 9);
    if (!ends) return;
    PrvCommitDrag(page);
    g.DragState = 0;
    // Set again so that the next keyboard gesture starts with no band shown.
    g.KeyGestureIdle = true;
}
