#pragma once
// A screen window's content leaving the window: as shown (picture, separator line and
// description) for the clipboard and picture files, and at the stored picture's full
// resolution inside a page rectangle for printing and the preview.
#include <QRect>
#include <QSize>

#include <cstdint>

class PictureBox;
class QPainter;

// What a page offers a picture. Printing and the preview lay out their pages; the
// renderer asks them for the picture's shape and, after they drew the texts around it,
// for its rectangle on the target (right and bottom inclusive).
class PagePicture {
public:
    virtual ~PagePicture() = default;
    virtual double aspect() = 0;  // width to height of the picture's place on the page
    virtual QRect placeOn(QPainter& target, QSize size) = 0;
    virtual bool blackWhite() = 0;  // the page's black-and-white flag
};

// Kind 2 only; false for any other window.
bool WinRenderTo(int16_t index, PictureBox& target);
bool ScRenderWindow(int16_t index, PictureBox& target);
QSize ScOutputSize(int16_t index, double aspect);
bool ScRenderPage(int16_t index, QPainter& target, PagePicture& page);
