#pragma once
// Pictures read into picture boxes through the image library.
#include <QString>

#include <cstdint>

#include "pixlor.h"

class PictureBox;

// Sizes the box to the picture, clears it in the window's background colour and draws the
// PNG into it; the library's status (0 success), -1 when the library cannot be reached.
int16_t ImgDecodePng(const QString& path, PictureBox& box, int16_t index, const ImgFileInfo& info);
