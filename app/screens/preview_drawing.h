#pragma once
// Drawing the preview's current page into the page view's image: the dashed margin frame,
// each pending picture rendered into PbPrint and stretched into its view rectangle, its
// outline, and the selected picture's handles drawn in not-xor mode so that drawing them
// again restores the page. Also the title and description block of a preview picture.
#include <QImage>
#include <QRect>

#include "screens/preview_pages.h"

class PictureBox;

inline constexpr QRgb kPreviewGrey = 0xFFC0C0C0;

QImage& PrvPageImage();
extern QRgb PreviewBackColor;

void PrvClearView(int16_t page);
void PrvDrawMarginFrame(int16_t page);
void PrvRedrawPage(int16_t page);
void PrvMarkAllPending(int16_t page);
void PrvDrawPending(int16_t page);
void PrvDrawPicture(int16_t picture, PictureBox& scratch, int16_t page);
void PrvDrawOutline(int16_t picture, int16_t page);
void PrvToggleSelection(bool withHandles, const PrintRectType& r, int16_t page);
void PrvErasePicture(int16_t picture, const PagePictureType& placement, int16_t page);
void PrvMarkOverlapping(const PrintRectType& r, int16_t page);
float PrvFontSizeForHeight(int32_t pixels);
// Title and description of the picture's window on the surface; rect (right and bottom
// exclusive) is what is left for the picture.
void PrvDrawTextBlock(PictureBox& surface, int32_t width, int32_t height, int16_t picture, QRect& rect, int16_t page);
