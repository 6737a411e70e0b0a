/*
 * Keeps the page records of the print arrangement and places pictures on them, in inches on the
 * paper. PrnPlacePicture takes a picture's position from the page's layout slot of its kind, else
 * from the same-kind picture with the highest Order, else from a default. It then works out the
 * picture's section fractions and fits it into the margins. PrnAddPicture selects and counts the
 * placed picture. PrnSortPictures turns the Order codes into a 0..n-1 ranking, and PrnSetPrintRect
 * converts a position into device dots. Every function works on the shared PrintPages array
 * through PrnPage, with PrintBorder and PrintTitle as defaults for pictures placed without a slot.
 */
#include "screens/print_pages.h"

#include "gdi/printer.h"

#include "screens/printer_setup.h"
#include "screens/picture_box.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"

#include <algorithm>
#include <cmath>

PrintPageType PrintPages[kPrintPageCount];
int16_t CurrentPage = 0;
bool PrintBorder = true;
bool PrintTitle = false;

// A page number outside 0..kPrintPageCount-1 gives page 0's record rather than reading past the
// array.
PrintPageType& PrnPage(int16_t page) { return PrintPages[page >= 0 && page < kPrintPageCount ? page : 0]; }

namespace {

// Brings both margins of one axis to at least the minimum, then takes 0.1 inch off both
// (down to the minimum) while less than 2 inches lie between them and one of them can still
// give way. The number of steps is found by halving the range of step counts, so a margin of
// any size from the settings ends at once.
void clampAxis(float& first, float& second, float minimum, float pageSize) {
    first = std::max(first, minimum);
    second = std::max(second, minimum);
    auto after = [minimum](float margin, double steps) { return std::max(float(margin - 0.1 * steps), minimum); };
    auto done = [&](double steps) {
        const float a = after(first, steps), b = after(second, steps);
        return float(pageSize - a - b) >= 2.0f || (a <= minimum && b <= minimum);
    };
    // done(0) is true when the margins already leave 2 inches or both sit at the minimum. The
    // search below relies on done(low) being false at its start.
    if (done(0)) return;
    // Every margin is at the minimum after `high` steps.
    double low = 0, high = std::ceil((double(std::max(first, second)) - minimum) / 0.1) + 1;
    for (;;) {
        // Invariant: done(high) is true and done(low) is false. The loop stops once high = low +
        // 1, so high is the fewest steps that satisfy done.
        const double middle = std::floor((low + high) / 2);
        if (middle <= low || middle >= high) break;  // whole steps, or no number between
        (done(middle) ? high : low) = middle;
    }
    first = after(first, high);
    second = after(second, high);
}

}  // namespace

void PrnClampMargins(int16_t page) {
    PrintPageType& p = PrnPage(page);
    // Left and right are clamped against the page width, top and bottom against the page height,
    // each with its own minimum margin.
    clampAxis(p.MarginLeft, p.MarginRight, PrnMinMargin(true), PrnPageSize(true));
    clampAxis(p.MarginTop, p.MarginBottom, PrnMinMargin(false), PrnPageSize(false));
}

// Only page 0's margins are clamped here. The other pages' records are left as they are.
void PrnResetPages() {
    CurrentPage = 0;
    PrnClampMargins(0);
}


namespace {


// Slot pictures get order (slot + 1) * 256 + slot order. This code's group, 5120 / 256 = 20, sorts
// after those groups in PrnSortPictures, which turns it into index + 20.
constexpr int16_t kFreeOrder = 5120;  // order code of a picture placed without a slot


int16_t kindOf(const PagePictureType& picture) { return WinKind(picture.WindowIndex); }

// The System font comes in one size; the title band is measured in it, whatever size the
// work box was left at.
constexpr double kSystemFontPoints = 10;

// The height of "|" in the font "System" on PbPrint.
int32_t titleTextHeight() {
    // The face and size are put back after measuring, so PbPrint keeps whatever font its other
    // users left on it.
    PictureBox& box = PbPrint();
    const QString face = box.fontName;
    const double size = box.fontSize();
    box.fontName = QStringLiteral("System");
    box.setFontSize(kSystemFontPoints);
    const int32_t h = box.textHeight();
    box.fontName = face;
    box.setFontSize(size);
    return h;
}

void store(PagePictureType& picture, const PicturePosition& position) {
    picture.Left = position.Left;
    picture.Top = position.Top;
    picture.Width = position.Width;
    picture.Height = position.Height;
}

// Clamping to the int32 range before rounding keeps the conversion defined for huge values.
// nearbyint rounds in the current rounding mode.
int32_t roundLong(double v) { return int32_t(std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0))); }

}  // namespace

void PrnPageRect(PicturePosition& rect) { rect = {0, 0, PrnPageSize(true), PrnPageSize(false)}; }

// Example: paper 8.5 inches wide with margins 1 and 0.75 gives Left 1 and Width 6.75.
void PrnContentRect(PicturePosition& rect, int16_t page) {
    const PrintPageType& p = PrnPage(page);
    rect = {p.MarginLeft, p.MarginTop, PrnPageSize(true) - p.MarginLeft - p.MarginRight,
            PrnPageSize(false) - p.MarginTop - p.MarginBottom};
}

void PrnSetUnset(PicturePosition& position) { position = {-1, -1, -1, -1}; }

// All four fields must be -1; a position with one real field counts as set.
bool PrnIsUnset(const PicturePosition& position) {
    return position.Left == -1 && position.Top == -1 && position.Width == -1 && position.Height == -1;
}

PicturePosition PrnPositionOf(const PagePictureType& picture) {
    return {picture.Left, picture.Top, picture.Width, picture.Height};
}

// Counts over every page's slots, not just one page, capped so the count fits int16_t.
int16_t PrnSlotCapacity(int16_t kind) {
    int count = 0;
    for (const PrintPageType& p : PrintPages)
        for (const PictureLayoutType& slot : p.Layout) count += slot.Type == kind;
    return int16_t(std::min(count, 32767));
}

// Finds the slot for the n-th picture (0-based) of a kind, skipping slots of other kinds. Example:
// slot types 1,2,1,2 with n = 1 and kind 2 give slot 3. When none is found, only position is
// written (unset); the other outputs keep their values.
bool PrnFindLayoutSlot(int16_t n, int16_t kind, PicturePosition& position, bool& border, bool& title,
                       int16_t& order, int16_t& slot, int16_t page) {
    const PrintPageType& p = PrnPage(page);
    int16_t seen = 0;
    for (int16_t s = 0; s < kPicturesPerPage; ++s) {
        const PictureLayoutType& l = p.Layout[s];
        if (l.Type != kind) continue;
        if (seen++ < n) continue;
        position = {l.Left, l.Top, l.Width, l.Height};
        border = l.Border;
        title = l.Title;
        order = l.Order;
        slot = s;
        return true;
    }
    PrnSetUnset(position);
    return false;
}

// Splits the picture's block into title, graph, description and status shares of its total height,
// summing to 1. Example: title 18, graph 300, description 60, status 22 give 0.045, 0.75, 0.15,
// 0.055. The title band counts only when pic.Title is set, and half as much for kind 2.
void PrnSectionFractions(int16_t picture, int16_t page) {
    if (!PrnValidPicture(picture)) return;
    PagePictureType& pic = PrnPage(page).Pictures[picture];
    float title = pic.Title ? float(titleTextHeight() + 2) : 0.0f;
    const float graph = float(WinGraphHeight(pic.WindowIndex));
    const float descr = float(DescrPaneHeight(pic.WindowIndex));
    const float status = float(SstHeight(pic.WindowIndex));
    if (WinKind(pic.WindowIndex) == 2) title /= 2;
    const float total = graph + title + descr + status;
    if (total <= 0) {
        // A window with no height at all: the whole block is picture.
        pic.TitleFraction = pic.DescrFraction = pic.StatusFraction = 0;
        pic.PictureFraction = 1;
        return;
    }
    pic.TitleFraction = title / total;
    pic.PictureFraction = graph / total;
    pic.DescrFraction = descr / total;
    pic.StatusFraction = status / total;
}

// Rebuilds the whole block height as graph height / PictureFraction, so it depends on
// PrnSectionFractions having run. Example: graph 600 by 300 with fraction 0.75 gives block 400 and
// aspect 1.5.
float PrnPictureAspect(int16_t picture, int16_t page) {
    if (!PrnValidPicture(picture)) return 1;
    const PagePictureType& pic = PrnPage(page).Pictures[picture];
    const double block = pic.PictureFraction > 0 ? double(WinGraphHeight(pic.WindowIndex)) / pic.PictureFraction : 0;
    const double height = std::nearbyint(std::clamp(block, -32768.0, 32767.0));
    // A block without height has no shape to keep: square.
    return height > 0 ? float(WinGraphWidth(pic.WindowIndex) / height) : 1.0f;
}

// Takes the full width inside the default margin and derives the height from the aspect; a block
// too tall for the paper is cut to the paper's height and narrowed to keep the aspect. Example:
// 8.5 by 11 paper, margin 0.5, aspect 0.5: width 7.5 gives height 15, so height 10 and width 5.
void PrnDefaultPosition(int16_t picture, PicturePosition& position, int16_t page) {
    const float m = PrnDefaultMargin();
    const float pageHeight = PrnPageSize(false);
    position.Left = position.Top = m;
    position.Width = PrnPageSize(true) - 2 * m;
    PrnSectionFractions(picture, page);
    const float a = PrnPictureAspect(picture, page);
    position.Height = position.Width / a;
    if (pageHeight - 2 * m < position.Height) {
        position.Height = pageHeight - 2 * m;
        position.Width = position.Height * a;
    }
}

// With the aspect kept, the height is first reset from the width. Then width and height are each
// shrunk to the content size, scaling the other side. Then the position is shifted inside.
// Example: content left 1, width 6.5, picture left 5, width 4: the right edge 9 passes 7.5, so
// left becomes 3.5.
void PrnFitPosition(PicturePosition& position, bool keepAspect, float aspect, int16_t page) {
    PicturePosition c;
    PrnContentRect(c, page);
    PicturePosition& p = position;
    keepAspect = keepAspect && aspect > 0 && std::isfinite(aspect);
    if (keepAspect && p.Width / p.Height != aspect) p.Height = p.Width / aspect;
    if (p.Width > c.Width) {
        if (keepAspect) p.Height = c.Width / p.Width * p.Height;
        p.Width = c.Width;
    }
    if (p.Height > c.Height) {
        if (keepAspect) p.Width = c.Height / p.Height * p.Width;
        p.Height = c.Height;
    }
    p.Left = std::max(p.Left, c.Left);
    p.Top = std::max(p.Top, c.Top);
    if (p.Left + p.Width > c.Left + c.Width) p.Left = c.Left + c.Width - p.Width;
    if (p.Top + p.Height > c.Top + c.Height) p.Top = c.Top + c.Height - p.Height;
}

void PrnFitPicture(int16_t picture, int16_t page) {
    if (!PrnValidPicture(picture)) return;
    PagePictureType& pic = PrnPage(page).Pictures[picture];
    PicturePosition position = PrnPositionOf(pic);
    // Only kind 2 pictures keep their aspect while fitting; others may be squeezed on one axis.
    PrnFitPosition(position, PrvKeepsAspect(picture, page), PrnPictureAspect(picture, page), page);
    store(pic, position);
}

// Overlaps of 1e-4 inch or less count as touching, so neighbours sharing an edge after float
// arithmetic are not reported as covering each other.
bool PrnOverlaps(const PicturePosition& a, const PicturePosition& b) {
    constexpr float kTouch = 1e-4f;
    return a.Left + kTouch < b.Left + b.Width && b.Left + kTouch < a.Left + a.Width && a.Top + kTouch < b.Top + b.Height &&
           b.Top + kTouch < a.Top + a.Height;
}

void PrnFitArrangement(const PagePlaces& placed, int16_t page) {
    PrintPageType& p = PrnPage(page);
    const int16_t n = PrnPictureCount(p);
    if (n == 0) return;
    // before holds the given places with their heights re-derived from the aspect. The overlap
    // check compares against these, so only overlaps the fitting created trigger the
    // whole-arrangement fit.
    PagePlaces before = placed;
    for (int16_t i = 0; i < n; ++i) {
        PicturePosition& b = before[size_t(i)];
        const float a = PrnPictureAspect(i, page);
        if (PrvKeepsAspect(i, page) && a > 0 && std::isfinite(a) && b.Width > 0) b.Height = b.Width / a;
        store(p.Pictures[i], b);
        PrnFitPicture(i, page);
    }
    bool coverNewly = false;
    for (int16_t i = 0; i < n; ++i)
        for (int16_t j = int16_t(i + 1); j < n; ++j)
            coverNewly = coverNewly || (PrnOverlaps(PrnPositionOf(p.Pictures[i]), PrnPositionOf(p.Pictures[j])) &&
                                        !PrnOverlaps(before[size_t(i)], before[size_t(j)]));
    if (!coverNewly) return;
    // Pushed in one by one from a wider margin or larger paper, a picture lands on its
    // neighbour: the arrangement's bounding box is fitted instead, and every picture follows it.
    float left = before[0].Left, top = before[0].Top, right = left + before[0].Width, bottom = top + before[0].Height;
    for (int16_t i = 1; i < n; ++i) {
        const PicturePosition& b = before[size_t(i)];
        left = std::min(left, b.Left), top = std::min(top, b.Top);
        right = std::max(right, b.Left + b.Width), bottom = std::max(bottom, b.Top + b.Height);
    }
    // Example: pictures spanning 0.5 to 8 inches across (7.5 wide) on 6.5 inches of content give
    // scale 6.5 / 7.5. Every offset from the box's corner and every size shrinks by it.
    const PicturePosition box{left, top, right - left, bottom - top};
    if (!(box.Width > 0 && box.Height > 0)) return;
    PicturePosition fitted = box;
    PrnFitPosition(fitted, true, box.Width / box.Height, page);
    const float scale = fitted.Width / box.Width;
    for (int16_t i = 0; i < n; ++i) {
        const PicturePosition& b = before[size_t(i)];
        store(p.Pictures[i], {fitted.Left + (b.Left - box.Left) * scale, fitted.Top + (b.Top - box.Top) * scale,
                              b.Width * scale, b.Height * scale});
        PrnFitPicture(i, page);
    }
}

void PrnPlacePicture(int16_t picture, int16_t page) {
    if (!PrnValidPicture(picture)) return;
    PrintPageType& p = PrnPage(page);
    PagePictureType& pic = p.Pictures[picture];
    const int16_t count = PrnPictureCount(p);
    PicturePosition position;
    const int16_t k = kindOf(pic);
    // Counted before this picture joins the count, so e indexes the next unused slot of its kind.
    const int16_t e = PrvCountKind(k, page);
    bool border = false, title = false, isNew = false, tookSameKind = false;
    int16_t slotOrder = 0, slot = 0, order = kFreeOrder;
    const bool fromSlot = PrnFindLayoutSlot(e, k, position, border, title, slotOrder, slot, page);
    if (fromSlot) {
        // Example: slot 2 with slot order 1 gives 3 * 256 + 1 = 769.
        order = int16_t((slot + 1) * 256 + slotOrder);
    } else {
        border = PrintBorder;
        title = PrintTitle;
        int16_t highest = -1;
        // Scans from the last record down and needs a strictly higher Order. Among equal orders
        // the later index wins. The scan includes the picture itself when it is being placed
        // again.
        for (int16_t j = int16_t(count - 1); j >= 0; --j) {
            const PagePictureType& other = p.Pictures[j];
            if (kindOf(other) != k || other.Order <= highest) continue;
            highest = other.Order;
            position = PrnPositionOf(other);
            tookSameKind = true;
        }
        if (PrnIsUnset(position)) {
            // Set before the default position, since PrnSectionFractions reads pic.Title to size
            // the title band and so the aspect.
            pic.Title = PrintTitle;
            PrnDefaultPosition(picture, position, page);
            isNew = picture > count - 1;
        }
        if (count > 0 && (isNew || tookSameKind)) {
            // Below the selected picture, or a little right and down from it when the
            // printable area ends first.
            const PagePictureType& s = p.Pictures[PrnValidPicture(p.SelectedPicture) ? p.SelectedPicture : 0];
            PicturePosition c;
            PrnContentRect(c, page);
            // Example: selected picture at top 1 with height 4 puts this one at top 5.1, unless it
            // would pass the content bottom.
            position.Top = s.Top + s.Height + 0.1f;
            position.Left = s.Left;
            if (position.Top + position.Height > c.Top + c.Height) {
                position.Top = s.Top + 0.2f;
                position.Left = s.Left + 0.2f;
            }
        }
    }
    store(pic, position);
    pic.Border = border;
    pic.Title = title;
    pic.Order = order;
    // Fractions are worked out again with the final title flag before fitting, since the aspect
    // depends on them.
    PrnSectionFractions(picture, page);
    PrnFitPicture(picture, page);
}

void PrnAddPicture(int16_t picture, int16_t page) {
    PrintPageType& p = PrnPage(page);
    // A full page takes no further picture: its records end at ten.
    if (!PrnValidPicture(picture) || PrnPictureCount(p) >= kPicturesPerPage) return;
    // Placed before the count grows, so PrnPlacePicture sees the existing pictures only.
    PrnPlacePicture(picture, page);
    p.SelectedPicture = picture;
    p.PictureCount = int16_t(PrnPictureCount(p) + 1);
}

void PrnSortPictures(int16_t page) {
    PrintPageType& p = PrnPage(page);
    const int16_t n = PrnPictureCount(p);
    auto group = [&](int16_t i) { return p.Pictures[i].Order / 256; };
    // Gathers pictures by slot group (Order / 256), restarting after each swap. PrvSwapPictures
    // keeps the selection on the moved picture.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int16_t i = 0; i < n && !swapped; ++i)
            for (int16_t j = int16_t(i + 1); j < n && !swapped; ++j)
                if (group(i) > group(j)) {
                    PrvSwapPictures(i, j, page);
                    swapped = true;
                }
    }
    for (int16_t i = 0; i < n; ++i) {
        int16_t& order = p.Pictures[i].Order;
        // Slot codes become slot order + 10 and free codes index + 20; codes below 256 stay, so
        // already-ranked pages keep their ranking.
        if (order >= 256) order = order < kFreeOrder ? int16_t(order % 256 + 10) : int16_t(i + 20);
    }
    // Gives rank r to the smallest order not below r, shifting the others up. Example: 11, 20, 10
    // become 1, 2, 0. Equal orders rank by index.
    for (int16_t r = 0;; ++r) {
        int16_t picked = -1;
        for (int16_t i = 0; i < n; ++i) {
            const int16_t order = p.Pictures[i].Order;
            if (order >= r && (picked < 0 || order < p.Pictures[picked].Order)) picked = i;
        }
        if (picked < 0) break;
        const int16_t threshold = p.Pictures[picked].Order;
        for (int16_t i = 0; i < n; ++i)
            if (p.Pictures[i].Order >= threshold) ++p.Pictures[i].Order;
        p.Pictures[picked].Order = r;
    }
}

int16_t PrnTopPicture(int16_t page) {
    const PrintPageType& p = PrnPage(page);
    const int16_t n = PrnPictureCount(p);
    int16_t top = 0;
    for (int16_t i = 1; i < n; ++i)
        if (p.Pictures[i].Order > p.Pictures[top].Order) top = i;
    // Ties keep the lower index; with fewer than two pictures the answer is 0.
    return n < 2 ? 0 : top;
}

// Both lists hold their count in element 0. Kinds 1 and 2 are taken while the slots of that kind
// on all pages allow. Example: {3, a(kind 1), b(kind 3), c(kind 2)} with one slot each gives page
// {2, a, c} and rest {1, b}.
void PrnTakePageWindows(WindowList& list, WindowList& pageList) {
    pageList.assign(1, 0);
    if (list.empty()) list.assign(1, 0);
    const int count = std::clamp<int>(list[0], 0, int(list.size()) - 1);
    const int16_t capacity[3] = {0, PrnSlotCapacity(1), PrnSlotCapacity(2)};
    int16_t taken[3] = {0, 0, 0};
    auto take = [&](int at) {
        pageList.push_back(list[at]);
        list[at] = 0;
    };
    // A page holds ten pictures, however many slots of a kind all the pages have.
    for (int at = 1; at <= count && pageList.size() <= size_t(kPicturesPerPage); ++at) {
        const int16_t k = WinKind(list[at]);
        if ((k == 1 || k == 2) && taken[k] < capacity[k]) {
            ++taken[k];
            take(at);
        }
    }
    // When no window had a slot, the first is taken whatever its kind, so each call moves at least
    // one window off a non-empty list.
    if (pageList.size() == 1 && count > 0) take(1);
    pageList[0] = int16_t(pageList.size() - 1);
    WindowList rest{0};
    for (int at = 1; at <= count; ++at)
        if (list[at] != 0) rest.push_back(list[at]);
    rest[0] = int16_t(rest.size() - 1);
    list = std::move(rest);
}

void PrnSetPrintRect(const PicturePosition& position, int16_t page) {
    PrintRectType& r = PrnPage(page).PrintRect;
    const double dx = PrnDpi(true), dy = PrnDpi(false);
    // The device draws from its printable area's corner. The minimum margins guess that corner
    // from the printable size in whole millimetres, centred: on a Letter sheet (279.4 mm) a
    // fifth of a millimetre off.
    const gdi::Printer& printer = gdi::Printer::current();
    const double mx = printer.hasDc() ? printer.deviceCaps(gdi::kPhysicalOffsetX) / dx : PrnMinMargin(true);
    const double my = printer.hasDc() ? printer.deviceCaps(gdi::kPhysicalOffsetY) / dy : PrnMinMargin(false);
    // Example: 600 dpi, left 1 inch, offset 0.25 inch gives 450 dots. Width and height lose 10
    // dots.
    r.Left = roundLong((position.Left - mx) * dx);
    r.Width = roundLong(dx * position.Width - 10);
    r.Top = roundLong((position.Top - my) * dy);
    r.Height = roundLong(dy * position.Height - 10);
}

int16_t PrvCountKind(int16_t kind, int16_t page) {
    const PrintPageType& p = PrnPage(page);
    int16_t n = 0;
    for (int16_t i = 0; i < PrnPictureCount(p); ++i) n += kindOf(p.Pictures[i]) == kind;
    return n;
}

bool PrvKeepsAspect(int16_t picture, int16_t page) {
    return PrnValidPicture(picture) && kindOf(PrnPage(page).Pictures[picture]) == 2;
}

// The selection index follows the picture that moved, so the same picture stays selected.
void PrvSwapPictures(int16_t a, int16_t b, int16_t page) {
    if (!PrnValidPicture(a) || !PrnValidPicture(b)) return;
    PrintPageType& p = PrnPage(page);
    std::swap(p.Pictures[a], p.Pictures[b]);
    if (p.SelectedPicture == a) p.SelectedPicture = b;
    else if (p.SelectedPicture == b) p.SelectedPicture = a;
}
