#include "screens/preview_pages.h"

#include "screens/preview_drawing.h"
#include "screens/printer_setup.h"
#include "screens/window_table.h"
#include "shell/message_service.h"
#include "shell/twips.h"
#include "text_ids.h"
#include "shell/text_service.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

float PreviewScale = 1.0f / 144;
bool PreviewSyncing = false;
int16_t PicturesPerPage = 4;

namespace {

int32_t viewWidth = 0, viewHeight = 0;
// The windows of this window table as the last opening of the preview saw them.
std::array<double, kMaxScreenWindows + 1> seenCreatedAt{};
bool windowsSeen = false;
uint32_t seenInTable = 0;


bool inside(const PicturePosition& p, const PicturePosition& area) {
    constexpr float kSlack = 1e-4f;
    return p.Left >= area.Left - kSlack && p.Top >= area.Top - kSlack &&
           p.Left + p.Width <= area.Left + area.Width + kSlack && p.Top + p.Height <= area.Top + area.Height + kSlack;
}

void storePosition(PagePictureType& pic, const PicturePosition& position) {
    pic.Left = position.Left;
    pic.Top = position.Top;
    pic.Width = position.Width;
    pic.Height = position.Height;
}

void showMaximumReached() { MsgShow1(txt::MsgMaxPagesReached, QStringLiteral("500")); }

// The windows appended since PrvBeginAppending: pictures that nobody arranged yet.
std::set<int16_t> freshWindows;

bool placeClearOfOthers(int16_t picture, int16_t page);

int16_t windowsPerPage() {
    const PreviewControls& c = PrvControls();
    const int16_t n = c.windowsPerPage ? c.windowsPerPage() : PicturesPerPage;
    // A box reading 0 or less would never let a page fill up.
    return int16_t(std::clamp<int>(n, 1, kPicturesPerPage));
}

}  // namespace

bool PrvAppendWindow(int16_t window) {
    for (;;) {
        while (windowsPerPage() <= PrnPictureCount(PrintPages[CurrentPage])) {
            if (CurrentPage >= kMaxPreviewPage) {
                showMaximumReached();
                CurrentPage = kMaxPreviewPage;
                return false;
            }
            ++CurrentPage;
        }
        PrintPageType& p = PrintPages[CurrentPage];
        PreviewControls& c = PrvControls();
        if (PrnPictureCount(p) == 0 && CurrentPage != 0) {
            ++c.barMax;
            c.barEnabled = true;
        }
        PrvSetBarValue(CurrentPage);
        PrvFollowPageSetup(CurrentPage);
        const int16_t i = PrnPictureCount(p);
        const int16_t selected = p.SelectedPicture;
        p.Pictures[i].WindowIndex = window;
        PrvAddPicture(i, CurrentPage);
        freshWindows.insert(window);
        if (placeClearOfOthers(i, CurrentPage)) return true;
        // No free place left on a page that the user arranged: the picture goes on.
        p.PictureCount = i;
        p.SelectedPicture = selected;
        if (CurrentPage >= kMaxPreviewPage) {
            showMaximumReached();
            return false;
        }
        ++CurrentPage;
    }
}

void PrvBeginAppending() { freshWindows.clear(); }

namespace {

// The pictures of one page record into another; margins and layout slots stay where they are.
void movePictures(const PrintPageType& from, PrintPageType& to) {
    to.PictureCount = from.PictureCount;
    std::copy(std::begin(from.Pictures), std::end(from.Pictures), std::begin(to.Pictures));
    to.SelectedPicture = from.SelectedPicture;
}

void removePicture(PrintPageType& p, int16_t i) {
    const int16_t n = PrnPictureCount(p);
    for (int16_t k = i; k + 1 < n; ++k) p.Pictures[k] = p.Pictures[k + 1];
    p.PictureCount = int16_t(n - 1);
}

// A picture that leaves the page without the user deleting it frees its place: its layout
// slot moves behind the slots of the pictures that stay, so the slots keep standing for
// those pictures in their order and the next new picture of its kind takes the freed place.
void freePlace(PrintPageType& p, int16_t i) {
    const int16_t n = PrnPictureCount(p);
    if (i < n - 1) std::rotate(p.Layout + i, p.Layout + i + 1, p.Layout + n);
    removePicture(p, i);
}

}  // namespace

PreviewControls& PrvControls() {
    static PreviewControls controls;
    return controls;
}

void PrvSetBarValue(int16_t page) {
    PreviewControls& c = PrvControls();
    const bool changed = c.barValue != page;
    c.barValue = page;
    if (c.showPage) c.showPage(page);
    // A changed value shows that page, as the bar's own Change does.
    if (changed) PrvGoToPage(page);
}

void PrvGoToPage(int16_t page) {
    CurrentPage = std::clamp<int16_t>(page, 0, kMaxPreviewPage);
    PrvControls().barValue = CurrentPage;
    PrvRedrawPage(CurrentPage);
    const PrintPageType& p = PrintPages[CurrentPage];
    if (PrnPictureCount(p) > 0 && p.SelectedPicture >= 0 && p.SelectedPicture < PrnPictureCount(p)) PrvSelectPicture(p.SelectedPicture, CurrentPage);
    PrvDrawMarginFrame(CurrentPage);
}

void PrvSetViewSize(int32_t width, int32_t height) {
    viewWidth = std::max(width, 1);
    viewHeight = std::max(height, 1);
    PrvFitPageView();
}

void PrvFitPageView() {
    const float paper = PrnPageSize(true);
    if (paper > 0) PreviewScale = float(viewWidth) * kTwipsPerPixel / paper / 1440.0f;
}

int16_t PrvInchToPixel(float inches, bool) { return PrnRound16(double(inches) * 1440 / kTwipsPerPixel * PreviewScale); }

float PrvPixelToInch(int16_t pixels, bool) { return float(kTwipsPerPixel * pixels) / (PreviewScale * 1440); }

PrintRectType PrvViewRect() { return {0, 0, viewWidth, viewHeight}; }

PrintRectType PrvMarginRect(int16_t page) {
    const PrintPageType& p = PrnPage(page);
    const PrintRectType v = PrvViewRect();
    return {PrvInchToPixel(p.MarginLeft, true), PrvInchToPixel(p.MarginTop, false),
            v.Width - PrvInchToPixel(p.MarginLeft + p.MarginRight, true),
            v.Height - PrvInchToPixel(p.MarginTop + p.MarginBottom, false)};
}

void PrvClampToMargins(PrintRectType& r, int16_t page) {
    const PrintRectType m = PrvMarginRect(page);
    if (r.Left < m.Left) r.Left = m.Left;
    if (r.Left + r.Width > m.Left + m.Width) r.Width = m.Left + m.Width - r.Left;
    if (r.Top < m.Top) r.Top = m.Top;
    if (r.Top + r.Height > m.Top + m.Height) r.Height = m.Top + m.Height - r.Top;
}

void PrvPlacementToPixels(const PagePictureType& placement, PrintRectType& r, int16_t page) {
    r.Left = PrvInchToPixel(placement.Left, true);
    r.Width = PrvInchToPixel(placement.Width, true);
    r.Top = PrvInchToPixel(placement.Top, false);
    r.Height = PrvInchToPixel(placement.Height, false);
    PrvClampToMargins(r, page);
}

void PrvRectToPlacement(PrintRectType& r, PagePictureType& placement, int16_t page) {
    PrvClampToMargins(r, page);
    PicturePosition p{PrvPixelToInch(int16_t(r.Left), true), PrvPixelToInch(int16_t(r.Top), false),
                      PrvPixelToInch(int16_t(r.Width), true), PrvPixelToInch(int16_t(r.Height), false)};
    PrnFitPosition(p, false, 1.0f, page);
    storePosition(placement, p);
}

bool PrvPlacementDiffers(const PagePictureType& a, const PagePictureType& b) {
    return a.Left != b.Left || a.Top != b.Top || a.Width != b.Width || a.Height != b.Height;
}

bool PrvRectsOverlap(const PrintRectType& a, const PrintRectType& b) {
    // Inclusive corners intersected as the window system does: empty unless both spans are.
    const int32_t l = std::max(a.Left, b.Left), t = std::max(a.Top, b.Top);
    const int32_t r = std::min(a.Left + a.Width - 1, b.Left + b.Width - 1);
    const int32_t bt = std::min(a.Top + a.Height - 1, b.Top + b.Height - 1);
    return l < r && t < bt;
}

float PrvGridGap(int16_t columns, int16_t rows) {
    const float cx = float(std::max<int>(columns - 1, 1)), cy = float(std::max<int>(rows - 1, 1));
    return std::min(0.04f * PrnPageSize(true) / cx, 0.04f * PrnPageSize(false) / cy);
}

namespace {

// Cell `cell` of the grid of n pictures in `rows` rows, filled column by column, for a picture
// of aspect a: anchored at the cell's top left corner, as wide or as high as the cell allows.
// The grid keeps the default margin, and the page's own where that is wider: laid out
// within narrower ones, the print would fit each picture into the page's margins one by
// one, onto its neighbours.
PicturePosition gridPlace(int16_t page, int16_t n, int16_t rows, int16_t cell, float a) {
    const float m = PrnDefaultMargin();
    PicturePosition c;
    PrnContentRect(c, page);
    const float right = std::min(c.Left + c.Width, PrnPageSize(true) - m);
    const float bottom = std::min(c.Top + c.Height, PrnPageSize(false) - m);
    c.Left = std::max(c.Left, m);
    c.Top = std::max(c.Top, m);
    c.Width = right - c.Left;
    c.Height = bottom - c.Top;
    const int16_t columns = int16_t((n + rows - 1) / rows);
    const float gap = PrvGridGap(columns, rows);
    const float cellW = (c.Width - float(columns - 1) * gap) / float(columns);
    const float cellH = (c.Height - float(rows - 1) * gap) / float(rows);
    const int16_t column = int16_t(cell / rows), row = int16_t(cell % rows);
    PicturePosition p{(cellW + gap) * float(column) + c.Left, (cellH + gap) * float(row) + c.Top, cellW, cellW / a};
    if (p.Height > cellH) {
        p.Height = cellH;
        p.Width = a * cellH;
    }
    return p;
}

}  // namespace

void PrvGridLayout(int16_t& rows, int16_t page) {
    PrintPageType& p = PrnPage(page);
    const int16_t n = PrnPictureCount(p);
    if (rows < 1 || n == 0) return;
    for (int16_t i = 0; i < n; ++i) storePosition(p.Pictures[i], gridPlace(page, n, rows, i, PrnPictureAspect(i, page)));
    for (int16_t i = 0; i < n; ++i) PrvPlacementToPixels(p.Pictures[i], p.Pictures[i].ViewRect, page);
}

void PrvSortByPosition(int16_t rows, int16_t page) {
    PrintPageType& p = PrnPage(page);
    const int16_t n = PrnPictureCount(p);
    if (rows < 1) return;
    auto& pic = p.Pictures;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int16_t i = 0; i + 1 < n && !swapped; ++i) {
            const bool lastRow = i % rows == rows - 1;
            if (lastRow ? pic[i].ViewRect.Left > pic[i + 1].ViewRect.Left : pic[i].ViewRect.Top > pic[i + 1].ViewRect.Top) {
                PrvSwapPictures(i, int16_t(i + 1), page);
                swapped = true;
            } else if (i + rows < n && pic[i].ViewRect.Left > pic[i + rows].ViewRect.Left) {
                PrvSwapPictures(i, int16_t(i + rows), page);
                swapped = true;
            }
        }
    }
    int16_t next = 0;
    for (int16_t i = 0; i < n; ++i)
        if (i != p.SelectedPicture) pic[i].Order = next++;
    if (PrnValidPicture(p.SelectedPicture) && p.SelectedPicture < n) pic[p.SelectedPicture].Order = next;
}

namespace {

// The row count whose grid gives the n pictures of the aspects the largest summed area; the
// first of equals.
int16_t bestRows(int16_t page, const std::vector<float>& aspects) {
    const auto n = int16_t(aspects.size());
    int16_t best = 1;
    double bestArea = -1;
    for (int16_t rows = 1; rows <= n; ++rows) {
        double area = 0;
        for (int16_t i = 0; i < n; ++i) {
            const PicturePosition c = gridPlace(page, n, rows, i, aspects[size_t(i)]);
            area += double(c.Width) * c.Height;
        }
        if (area > bestArea) {
            bestArea = area;
            best = rows;
        }
    }
    return best;
}

std::vector<float> aspectsOf(int16_t page) {
    std::vector<float> aspects;
    for (int16_t i = 0; i < PrnPictureCount(PrnPage(page)); ++i) aspects.push_back(PrnPictureAspect(i, page));
    return aspects;
}

// The Default button's arrangement of one page, without drawing it.
void arrangeDefault(int16_t page) {
    if (PrnPictureCount(PrnPage(page)) == 0) return;
    int16_t best = bestRows(page, aspectsOf(page));
    PrvSortByPosition(best, page);
    PrvGridLayout(best, page);
}

bool overlaps(const PagePictureType& a, const PicturePosition& b) { return PrnOverlaps(PrnPositionOf(a), b); }

bool coversAnother(const PrintPageType& p, int16_t picture, const PicturePosition& at) {
    for (int16_t j = 0; j < PrnPictureCount(p); ++j)
        if (j != picture && overlaps(p.Pictures[j], at)) return true;
    return false;
}

// A new picture never lies over another. Where its placement would, a page of pictures that
// nobody arranged yet is arranged as the Default button arranges it; on a page that holds
// the user's arrangement, which stays, the picture takes the largest free cell of the grids
// of the page's pictures with it, if that is no smaller than the Default button's grid of
// the page would make it. False when there is none: a smaller leftover place would print the
// picture as a thumbnail, so it goes to the next page instead.
bool placeClearOfOthers(int16_t picture, int16_t page) {
    PrintPageType& p = PrnPage(page);
    PagePictureType& pic = p.Pictures[picture];
    if (!coversAnother(p, picture, PrnPositionOf(pic))) return true;
    bool arranged = false;
    for (int16_t j = 0; j < PrnPictureCount(p); ++j) arranged = arranged || !freshWindows.count(p.Pictures[j].WindowIndex);
    if (!arranged) {
        arrangeDefault(page);
        return true;
    }
    const float a = PrnPictureAspect(picture, page);
    PicturePosition best{};
    bool found = false;
    const int16_t n = PrnPictureCount(p);
    for (int16_t rows = 1; rows <= n; ++rows)
        for (int16_t cell = 0; cell < n; ++cell) {
            const PicturePosition at = gridPlace(page, n, rows, cell, a);
            if ((!found || at.Width * at.Height > best.Width * best.Height) && !coversAnother(p, picture, at)) {
                best = at;
                found = true;
            }
        }
    const PicturePosition least = gridPlace(page, n, bestRows(page, aspectsOf(page)), 0, a);
    constexpr float kRounding = 0.999f;
    if (!found || best.Width * best.Height < kRounding * least.Width * least.Height) return false;
    storePosition(pic, best);
    PrvPlacementToPixels(pic, pic.ViewRect, page);
    return true;
}

}  // namespace

void PrvFollowPageSetup(int16_t page) {
    PrintPageType& p = PrnPage(page);
    const PrintPageType& setup = PrintPages[0];
    p.MarginLeft = setup.MarginLeft;
    p.MarginTop = setup.MarginTop;
    p.MarginRight = setup.MarginRight;
    p.MarginBottom = setup.MarginBottom;
    PrnClampMargins(page);
}

void PrvFitPageIntoMargins(int16_t page) {
    PrintPageType& p = PrnPage(page);
    const int16_t n = PrnPictureCount(p);
    if (n == 0) return;
    PrvFollowPageSetup(page);
    PagePlaces placed{};
    for (int16_t i = 0; i < n; ++i) placed[size_t(i)] = PrnPositionOf(p.Pictures[i]);
    PrnFitArrangement(placed, page);
    for (int16_t i = 0; i < n; ++i) PrvPlacementToPixels(p.Pictures[i], p.Pictures[i].ViewRect, page);
}

void PrvFitAllPagesIntoMargins() {
    for (int16_t page = 0; page < kPrintPageCount; ++page) PrvFitPageIntoMargins(page);
}

void PrvDefaultLayout(int16_t page) {
    if (PrnPictureCount(PrnPage(page)) == 0) return;
    arrangeDefault(page);
    PrvRedrawPage(page);
}

void PrvDefaultAll() {
    for (int16_t page = 0; page < kPrintPageCount && PrnPictureCount(PrintPages[page]) > 0; ++page) PrvDefaultLayout(page);
    PrvRedrawPage(PrvControls().barValue);
}

void PrvAddPicture(int16_t picture, int16_t page) {
    PrintPageType& p = PrnPage(page);
    if (!PrnValidPicture(picture) || PrnPictureCount(p) >= kPicturesPerPage) return;
    PagePictureType& pic = p.Pictures[picture];
    PrnPlacePicture(picture, page);
    PrvPlacementToPixels(pic, pic.ViewRect, page);
    p.SelectedPicture = picture;
    p.PictureCount = int16_t(PrnPictureCount(p) + 1);
    pic.RedrawPending = true;
}

bool PrvWindowOnPages(int16_t window) {
    for (const PrintPageType& p : PrintPages)
        for (int16_t i = 0; i < PrnPictureCount(p); ++i)
            if (p.Pictures[i].WindowIndex == window) return true;
    return false;
}

namespace {

// Appends the windows of the kind that are wanted and that no page shows yet, newest first;
// false when the pages are full.
bool appendWindowsOfKind(int16_t kind, const std::function<bool(int16_t)>& wanted) {
    WinCollectForOutput(kind, true);
    const int count = std::clamp<int>(SelectedWindows[0], 0, kMaxScreenWindows);
    const std::vector<int16_t> windows(SelectedWindows.begin() + 1, SelectedWindows.begin() + 1 + count);
    // Every opening would otherwise print each window once more.
    for (int16_t w : windows)
        if (wanted(w) && !PrvWindowOnPages(w) && !PrvAppendWindow(w)) return false;
    return true;
}

}  // namespace

void PrvAddWindowsOfKind(int16_t& kind) {
    appendWindowsOfKind(kind, [](int16_t) { return true; });
}

void PrvRememberWindows() {
    windowsSeen = true;
    seenInTable = WinTableGeneration();
    for (int16_t w = 1; w <= kMaxScreenWindows; ++w) seenCreatedAt[size_t(w)] = WinIsUsed(w) ? Windows[size_t(w)].CreatedAt : -1;
}

namespace {

// Pictures of closed windows, of windows after their first picture and of windows that
// `kept` refuses leave the pages, and the pages close up.
void dropPictures(const std::function<bool(int16_t)>& kept) {
    auto gone = [&kept](int16_t w) {
        return !WinIsValidIndex(w) || !WinIsUsed(w) ||
               (windowsSeen && seenInTable == WinTableGeneration() && Windows[size_t(w)].CreatedAt != seenCreatedAt[size_t(w)]) || !kept(w);
    };
    // Page by page, picture by picture: a window's first picture stays, where the user put it.
    std::array<bool, kMaxScreenWindows + 1> shown{};
    for (PrintPageType& p : PrintPages) {
        for (int16_t i = 0; i < PrnPictureCount(p);) {
            const int16_t w = p.Pictures[i].WindowIndex;
            if (gone(w) || shown[size_t(w)]) {
                freePlace(p, i);
                continue;
            }
            shown[size_t(w)] = true;
            ++i;
        }
        if (PrnPictureCount(p) > 0) p.SelectedPicture = std::clamp<int16_t>(p.SelectedPicture, 0, int16_t(PrnPictureCount(p) - 1));
    }
    // Pages left empty close up, as a deleted last picture closes its page. Only the pictures
    // move: each page keeps its margins (page 0's are Page Setup's) and its layout slots.
    int16_t to = 0;
    for (int16_t from = 0; from < kPrintPageCount; ++from)
        if (PrnPictureCount(PrintPages[from]) > 0) {
            if (from != to) movePictures(PrintPages[from], PrintPages[to]);
            ++to;
        }
    for (int16_t k = to; k < kPrintPageCount; ++k) movePictures(PrintPageType{}, PrintPages[k]);
    CurrentPage = int16_t(std::clamp<int>(CurrentPage, 0, std::max<int>(to - 1, 0)));
}

}  // namespace

void PrvDropStalePictures() {
    dropPictures([](int16_t) { return true; });
}

void PrvArrangeWindows(const std::vector<int16_t>* only) {
    auto wanted = [only](int16_t w) { return !only || std::find(only->begin(), only->end(), w) != only->end(); };
    PrvBeginAppending();
    PrvDropStalePictures();
    // The pages may have been laid out for other paper or margins (Page Setup while the
    // preview was closed): a page whose pictures do not all lie within Page Setup's margins
    // is fitted to them as Page Setup in the preview fits it.
    for (int16_t page = 0; page < kPrintPageCount; ++page) {
        PrintPageType& p = PrintPages[page];
        if (PrnPictureCount(p) == 0) continue;
        PrvFollowPageSetup(page);
        PicturePosition c;
        PrnContentRect(c, page);
        bool within = true;
        for (int16_t i = 0; i < PrnPictureCount(p); ++i) within = within && inside(PrnPositionOf(p.Pictures[i]), c);
        if (!within) PrvFitPageIntoMargins(page);
        for (int16_t i = 0; i < PrnPictureCount(p); ++i) PrvPlacementToPixels(p.Pictures[i], p.Pictures[i].ViewRect, page);
    }
    // The windows not to print leave only now: the others keep the places they have among them.
    if (only) dropPictures(wanted);
    // New windows fill the first page with room, wherever the view was left.
    const int16_t shown = CurrentPage;
    CurrentPage = 0;
    if (appendWindowsOfKind(2, wanted)) appendWindowsOfKind(1, wanted);
    if (freshWindows.empty()) CurrentPage = shown;
}

PrvKeptPages::PrvKeptPages()
    : pages_(std::begin(PrintPages), std::end(PrintPages)), current_(CurrentPage), controls_(PrvControls()),
      width_(viewWidth), height_(viewHeight), scale_(PreviewScale) {
    // Without the dialog the view has the paper's shape, at about a screen's resolution, so
    // that the pictures are read in the order the preview would read them.
    if (!controls_.refresh) PrvSetViewSize(PrnRound16(PrnPageSize(true) * 96.0), PrnRound16(PrnPageSize(false) * 96.0));
    PrvControls() = PreviewControls{};
}

PrvKeptPages::~PrvKeptPages() {
    std::copy(pages_.begin(), pages_.end(), std::begin(PrintPages));
    CurrentPage = current_;
    PrvControls() = controls_;
    viewWidth = width_;
    viewHeight = height_;
    PreviewScale = scale_;
}

int16_t PrvComposePages() {
    PrvArrangeWindows(nullptr);
    PrnSortPictures(CurrentPage);
    PrintPages[CurrentPage].SelectedPicture = PrnTopPicture(CurrentPage);
    PrvRememberWindows();
    return CurrentPage;
}

void PrvDeletePicture(int16_t page) {
    PrintPageType& p = PrnPage(page);
    const int16_t n = PrnPictureCount(p);
    const int16_t s = p.SelectedPicture;
    if (n == 0 || !PrnValidPicture(s) || s >= n) return;
    PagePictureType& sel = p.Pictures[s];
    PrvToggleSelection(false, sel.ViewRect, page);
    const PagePictureType placement = sel;
    PrvErasePicture(s, placement, page);
    PreviewControls& c = PrvControls();
    if (n > 1) {
        removePicture(p, s);
        if (s < n - 1) p.Pictures[s].Order = 0;
        int16_t top = 0;
        for (int16_t i = 1; i < n - 1; ++i)
            if (p.Pictures[i].Order > p.Pictures[top].Order) top = i;
        p.SelectedPicture = top;
        PrvDrawPending(page);
        return;
    }
    p.PictureCount = 0;
    p.SelectedPicture = -1;
    // The later pages' pictures move down; margins and layout slots stay with their records.
    for (int16_t k = page; k < kMaxPreviewPage; ++k) movePictures(PrintPages[k + 1], PrintPages[k]);
    movePictures(PrintPageType{}, PrintPages[kMaxPreviewPage]);
    if (c.barMax == 0) c.barEnabled = false;
    else --c.barMax;
    const int16_t shown = std::min(c.barValue, c.barMax);
    // The page at the bar's value is shown even where the value stays: its records moved.
    if (shown == c.barValue) {
        if (c.showPage) c.showPage(shown);
        PrvGoToPage(shown);
    } else {
        PrvSetBarValue(shown);
    }
}

void PrvSelectPicture(int16_t picture, int16_t page) {
    PrintPageType& p = PrnPage(page);
    const int16_t n = PrnPictureCount(p);
    if (picture >= n) return;
    if (n > 0 && PrnValidPicture(p.SelectedPicture) && p.SelectedPicture < n && picture >= 0) {
        PrvToggleSelection(true, p.Pictures[p.SelectedPicture].ViewRect, page);
        p.Pictures[picture].Order = n;
        PrnSortPictures(page);
    }
    p.SelectedPicture = picture;
    if (picture < 0) return;
    PagePictureType& pic = p.Pictures[picture];
    for (int16_t j = 0; j < n; ++j)
        if (j != picture && PrvRectsOverlap(pic.ViewRect, p.Pictures[j].ViewRect)) pic.RedrawPending = true;
    if (!pic.RedrawPending) {
        PrvToggleSelection(true, pic.ViewRect, page);
        if (PrvControls().refresh) PrvControls().refresh();
    } else {
        PrvDrawPending(page);
    }
    if (PrvControls().showOptions) PrvControls().showOptions(page);
}

void PrvReflowPages() {
    std::vector<int16_t> windows;
    for (const PrintPageType& p : PrintPages)
        for (int16_t i = 0; i < PrnPictureCount(p); ++i) windows.push_back(p.Pictures[i].WindowIndex);
    const int16_t perPage = int16_t(std::clamp<int>(PicturesPerPage, 1, kPicturesPerPage));
    if (windows.size() > size_t(perPage) * kPrintPageCount) {
        showMaximumReached();
        return;
    }
    for (PrintPageType& p : PrintPages) p.PictureCount = 0;
    PrvBeginAppending();
    CurrentPage = 0;
    PreviewControls& c = PrvControls();
    c.barMax = 0;
    c.barValue = 0;
    for (int16_t w : windows) {
        // The number per page rules the re-flow, whatever the box shows meanwhile.
        auto box = c.windowsPerPage;
        c.windowsPerPage = [perPage] { return perPage; };
        PrvAppendWindow(w);
        c.windowsPerPage = box;
    }
    PrvDefaultAll();
}

void PrvStoreLayoutSlots() {
    for (int16_t page = 0; page < kPrintPageCount; ++page) {
        PrintPageType& p = PrintPages[page];
        const int16_t n = PrnPictureCount(p);
        if (n > 0 && PrnValidPicture(p.SelectedPicture) && p.SelectedPicture < n) {
            PagePictureType& s = p.Pictures[p.SelectedPicture];
            PrvRectToPlacement(s.ViewRect, s, page);
        }
        for (int16_t i = 0; i < kPicturesPerPage; ++i) {
            PictureLayoutType& l = p.Layout[i];
            if (i < n) {
                const PagePictureType& pic = p.Pictures[i];
                l = {WinKind(pic.WindowIndex), pic.Left, pic.Top, pic.Width, pic.Height, pic.Title, pic.Border, pic.Order};
            } else {
                l.Type = 0;
                l.Left = l.Top = l.Width = l.Height = -1;
            }
        }
    }
}
