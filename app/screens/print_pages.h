#pragma once
// The page records that printing and the preview share for the whole run: up to 500
// pages of up to ten pictures each, with the page margins, the layout slots read from the
// settings and the printer rectangle of the picture being printed; and the page layout:
// where a new picture goes (a layout slot, below a picture of its kind, or a default
// place), how it is fitted into the printable area, the shares of its title, picture,
// description and status bands, and the drawing order. Lengths in inches. The window
// facts come from the window table.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

struct PrintRectType {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// A position on the paper or a rectangle; all four -1 means not set.
struct PicturePosition {
    float Left = -1, Top = -1, Width = -1, Height = -1;
};

struct PagePictureType {
    float Left = -1, Top = -1, Width = -1, Height = -1;
    PrintRectType ViewRect;
    int16_t WindowIndex = 0;
    bool Border = false;
    bool Title = false;
    float TitleFraction = 0, PictureFraction = 0, DescrFraction = 0, StatusFraction = 0;
    bool RedrawPending = false;
    int16_t Order = 0;
};

struct PictureLayoutType {
    int16_t Type = 0;  // 0 none, 1 sweep window, 2 screen window
    float Left = -1, Top = -1, Width = -1, Height = -1;
    bool Title = true;
    bool Border = true;
    int16_t Order = 0;
};

inline constexpr int kPrintPageCount = 500;
inline constexpr int kPicturesPerPage = 10;

struct PrintPageType {
    float MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    int16_t PictureCount = 0;
    PagePictureType Pictures[kPicturesPerPage];
    PictureLayoutType Layout[kPicturesPerPage];
    PrintRectType PrintRect;
    bool BlackWhite = false;
    int16_t SelectedPicture = 0;
};

// Pictures on a page: the count as far as the records go.
inline int16_t PrnPictureCount(const PrintPageType& p) {
    return int16_t(std::clamp<int>(p.PictureCount, 0, kPicturesPerPage));
}
inline bool PrnValidPicture(int16_t picture) { return picture >= 0 && picture < kPicturesPerPage; }
// A length in whole pixels, held within int16_t.
inline int16_t PrnRound16(double v) { return int16_t(std::nearbyint(std::clamp(v, -32768.0, 32767.0))); }

extern PrintPageType PrintPages[kPrintPageCount];
extern int16_t CurrentPage;  // the page the settings load into; 0 after PrnResetPages
extern bool PrintBorder;     // frame and title of pictures placed without a layout slot
extern bool PrintTitle;

// The page of an index coming from outside; page 0 for one out of range.
PrintPageType& PrnPage(int16_t page);

// Keeps the margins of a page at least at the printer's minimum and, where the page
// allows, leaves at least 2 inches between them.
void PrnClampMargins(int16_t page);
// CurrentPage := 0 and page 0's margins within the printer's limits.
void PrnResetPages();

// Window lists: element 0 is the count, elements 1 to count are window indexes.
using WindowList = std::vector<int16_t>;

void PrnPageRect(PicturePosition& rect);
void PrnContentRect(PicturePosition& rect, int16_t page);
void PrnSetUnset(PicturePosition& position);
bool PrnIsUnset(const PicturePosition& position);
PicturePosition PrnPositionOf(const PagePictureType& picture);

int16_t PrnSlotCapacity(int16_t kind);
// The (n+1)-th layout slot of the page whose type is kind; false (position unset) when none.
bool PrnFindLayoutSlot(int16_t n, int16_t kind, PicturePosition& position, bool& border, bool& title,
                       int16_t& order, int16_t& slot, int16_t page);
void PrnSectionFractions(int16_t picture, int16_t page);
float PrnPictureAspect(int16_t picture, int16_t page);
void PrnDefaultPosition(int16_t picture, PicturePosition& position, int16_t page);
void PrnFitPosition(PicturePosition& position, bool keepAspect, float aspect, int16_t page);
void PrnFitPicture(int16_t picture, int16_t page);
// Two positions that cover each other; positions that only touch do not.
bool PrnOverlaps(const PicturePosition& a, const PicturePosition& b);
// The places of a page's pictures, by picture index.
using PagePlaces = std::array<PicturePosition, kPicturesPerPage>;
// Fits the page's pictures into its content area from the places they had on other paper or
// between other margins: each picture on its own (PrnFitPicture) where that lays no picture
// over one it lay apart from; else the arrangement's bounding box as one block, in its shape,
// every picture following it. A screen's picture counts in its own shape, as fitted.
void PrnFitArrangement(const PagePlaces& placed, int16_t page);
void PrnPlacePicture(int16_t picture, int16_t page);
void PrnAddPicture(int16_t picture, int16_t page);
void PrnSortPictures(int16_t page);
int16_t PrnTopPicture(int16_t page);
void PrnTakePageWindows(WindowList& list, WindowList& pageList);
void PrnSetPrintRect(const PicturePosition& position, int16_t page);

// Helpers of the preview's page model that the layout shares.
int16_t PrvCountKind(int16_t kind, int16_t page);
bool PrvKeepsAspect(int16_t picture, int16_t page);
void PrvSwapPictures(int16_t a, int16_t b, int16_t page);
