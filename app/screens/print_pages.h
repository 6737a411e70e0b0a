#pragma once
// The page records that printing and the preview share for the whole run: up to 500
// pages of up to ten pictures each, with the page margins, the layout slots read from the
// settings and the printer rectangle of the picture being printed. Lengths in inches.
#include <cstdint>

struct PrintRectType {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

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
