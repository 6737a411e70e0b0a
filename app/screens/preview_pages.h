#pragma once
// The print preview's model of the pages: the page view's pixels and the paper's inches,
// the grid arrangement of a page and its reading order, composing the pages from the
// screen windows, deleting and selecting pictures, re-flowing all pictures with another
// number per page, and storing each page's arrangement as its layout slots.
#include <functional>
#include <vector>

#include "screens/print_pages.h"

inline constexpr int16_t kMaxPreviewPage = kPrintPageCount - 1;

extern float PreviewScale;  // page-view twips per paper inch, divided by 1440
extern bool PreviewBlackWhite;  // with the palettes
extern bool PreviewSyncing;
extern int16_t PicturesPerPage;  // 1..10

// What the model asks of the dialog around it. Without a dialog the page bar is plain
// state and the number box is PicturesPerPage.
struct PreviewControls {
    int16_t barMax = 0;
    int16_t barValue = 0;
    bool barEnabled = false;
    std::function<int16_t()> windowsPerPage;      // TbNrOfWindows read as a number
    std::function<void(int16_t)> showPage;         // the page bar shows this value
    std::function<void(int16_t)> showOptions;      // the selected picture's boxes
    std::function<void()> refresh;                 // the page view shows its image again
    std::function<void(int16_t)> showPosition;     // the selected picture's position boxes
};
PreviewControls& PrvControls();
// The page view shows its image again, where a dialog shows it.
inline void PrvRefreshView() {
    if (PrvControls().refresh) PrvControls().refresh();
}
// The page bar's value; a changed value shows that page (PrvGoToPage).
void PrvSetBarValue(int16_t page);
void PrvGoToPage(int16_t page);

// The page view: its inner size in pixels. PrvFitPageView sets PreviewScale from it.
void PrvSetViewSize(int32_t width, int32_t height);
void PrvFitPageView();

int16_t PrvInchToPixel(float inches, bool horizontal);
float PrvPixelToInch(int16_t pixels, bool horizontal);
PrintRectType PrvViewRect();
PrintRectType PrvMarginRect(int16_t page);
void PrvClampToMargins(PrintRectType& r, int16_t page);
void PrvPlacementToPixels(const PagePictureType& placement, PrintRectType& r, int16_t page);
void PrvRectToPlacement(PrintRectType& r, PagePictureType& placement, int16_t page);
bool PrvPlacementDiffers(const PagePictureType& a, const PagePictureType& b);
bool PrvRectsOverlap(const PrintRectType& a, const PrintRectType& b);

float PrvGridGap(int16_t columns, int16_t rows);
void PrvGridLayout(int16_t& rows, int16_t page);
void PrvSortByPosition(int16_t rows, int16_t page);
void PrvDefaultLayout(int16_t page);
void PrvDefaultAll();  // the Default button: every used page, then the current one redrawn
// Every page takes the margins that Page Setup keeps on page 0, within the printer's limits.
void PrvFollowPageSetup(int16_t page);
// Fits a page with pictures to the paper and its margins after either changed: Page Setup's
// margins (PrvFollowPageSetup), the arrangement fitted into them (PrnFitArrangement), and the
// view rectangles following the placements.
void PrvFitPageIntoMargins(int16_t page);
// The same for every page: Page Setup may change the paper of them all.
void PrvFitAllPagesIntoMargins();
void PrvAddPicture(int16_t picture, int16_t page);
// One window on the first page from CurrentPage with room, at a place where it covers no
// other picture; false past the last page.
bool PrvAppendWindow(int16_t window);
// Starts a run of appends (composing, Insert, re-flow): pictures appended in the run may be
// arranged anew to make room, the others stay where they are.
void PrvBeginAppending();
bool PrvWindowOnPages(int16_t window);
// Appends the windows of the kind that no page shows yet.
void PrvAddWindowsOfKind(int16_t& kind);
int16_t PrvComposePages();
// The one arrangement that the preview shows and every print prints, made on the page
// records from the windows to print (all windows when `only` is null), the paper, Page
// Setup's margins, the pictures per page and what the user arranged: pictures of closed
// windows and of windows not to print leave the pages, the pages follow Page Setup and the
// paper, and the windows no page shows yet are appended from page 0 on in the preview's
// order (screen and picture windows newest first, then sweep windows), each on a whole
// place of its own.
void PrvArrangeWindows(const std::vector<int16_t>* only);
// The page records, the current page and the page view as they stand, given back when it
// ends: a print works its arrangement out on the records and leaves the user's as it was.
class PrvKeptPages {
public:
    PrvKeptPages();
    ~PrvKeptPages();
    PrvKeptPages(const PrvKeptPages&) = delete;
    PrvKeptPages& operator=(const PrvKeptPages&) = delete;

private:
    std::vector<PrintPageType> pages_;
    int16_t current_;
    PreviewControls controls_;
    int32_t width_, height_;
    float scale_;
};
// When the preview opens, pictures that would print the wrong window or a window twice
// leave the pages: those of a window closed since the preview last saw the pages (its index
// may serve another window by now), and every picture of a window after its first in page
// order.
void PrvDropStalePictures();
void PrvRememberWindows();
void PrvDeletePicture(int16_t page);
void PrvSelectPicture(int16_t picture, int16_t page);
void PrvReflowPages();
void PrvStoreLayoutSlots();
