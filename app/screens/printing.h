#pragma once
// Printing screen windows on the current printer: the windows the operator chooses, the
// active window or the preview's pages are printed as the preview arranges them on its
// pages; each picture is composed in PbPrint, stretched onto the paper, and its title,
// description, status lines and frame are written on the printer with fonts fitted to the
// printer's resolution.
#include <QString>

#include <cstdint>

#include "screens/picture_box_drawing.h"
#include "screens/print_pages.h"
#include "shell/entry_points.h"

class QPainter;

// One job: the pages of the preview's arrangement of the source's windows, printed in one
// document.
void PrnPrint(PrintSource source);
void PrnPrintJob(PrintSource source);
void PrnPrintPageWindows(const WindowList& list, int16_t page, int16_t sheet, int16_t sheets);
void PrnPrintPage(int16_t page, int16_t sheet, int16_t sheets);
void PrnPrintPicture(int16_t picture, int16_t page);
void PrnPrepareCanvas(PictureBox& box, int32_t width, int32_t height, int16_t picture, PbRect& r, int16_t page);
void PrnDrawTexts(int16_t picture, int16_t page);
void PrnDrawRule(int32_t y, int16_t page);
void PrnDrawFrame(const PrintRectType& rect);

// The printer's font and text, in printer pixels; they act on the job's painter.
void PrnSetFont(const QString& face, double size);
bool PrnFontSizeUp();
bool PrnFontSizeDown();
double PrnFontSize();
double PrnPointsForPixels(int32_t pixels);
void PrnFitTitleFont(const QString& title, int32_t height, int32_t width);
void PrnFitDescrFont(const QString& face, int32_t width, int32_t charsPerLine, int32_t height, int32_t lineCount);
void PrnFitStatusFont(const QString& face, int32_t height, int32_t lineCount);
int32_t PrnTextWidth(const QString& text);
int32_t PrnTextHeight(const QString& text);

// The document around the sheets (StartDoc, EndDoc): on the printer, or on the paged
// device given (a PDF writer at the printer's resolution and printable area); null
// returns to the printer. PrnStartDoc is false when the device cannot be drawn on; the
// name is the printer's job and document name.
class QPagedPaintDevice;
void PrnSetOutputDevice(QPagedPaintDevice* device);
bool PrnStartDoc(const QString& name = QString());
// False when the document could not be finished or the print system refused the job.
bool PrnEndDoc();
