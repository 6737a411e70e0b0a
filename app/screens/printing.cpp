/*
 * Prints a job through one shared printer state that holds the painter, target device, font and
 * colours. PrnPrintJob picks the windows and lets the preview arrange them on PrintPages. It then
 * starts the document and prints each non-empty page. On each page the pictures go down in their
 * Order: each is composed into the PbPrint canvas, stretched into its rectangle on the paper, and
 * overlaid with its title, description, status band and border. PrnStartDoc must come before any
 * page and PrnEndDoc after the last one, since every drawing call does nothing while the painter
 * is inactive.
 */
#include "screens/printing.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gdi/fonts.h"
#include "gdi/printer.h"
#include "screens/picture_box.h"
#include "screens/preview_pages.h"
#include "screens/printer_setup.h"
#include "screens/screen_rendering.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "screens/window_selection.h"
#include "shell/about_box.h"
#include "shell/message_service.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "text_ids.h"

namespace {

// The printer object of the job: its painter, font and colours.
struct PrinterState {
    // When set through PrnSetOutputDevice, PrnStartDoc paints on this device instead of the
    // current printer, and PrnEndDoc then skips the printer's job-refused check.
    QPagedPaintDevice* output = nullptr;  // instead of the printer
    // Set by PrnStartDoc and cleared by PrnEndDoc; while it is null, PrnPrintPage starts no new
    // sheet.
    QPagedPaintDevice* device = nullptr;  // of the running document
    QPainter painter;
    // Counts the sheets begun since PrnStartDoc; the painter's begin opens the first sheet, so
    // only later sheets call newPage.
    int sheetsStarted = 0;
    QString face = QStringLiteral("Arial");
    double size = 10;
    bool bold = false, italic = false;
    QColor text = Qt::black, second = Qt::white;
};
// A function-local static, so every call in the program shares one state, created on first use.
PrinterState& prn() {
    static PrinterState state;
    return state;
}

constexpr double kMaxFontPoints = 1000;  // keeps a fitting loop finite on a degenerate box

// Rounds to the nearest integer and clamps to the 16-bit signed range, e.g. 2.6 gives 3 and
// 40000.0 gives 32767.
int32_t coord(double v) { return int32_t(std::nearbyint(std::clamp(v, -32768.0, 32767.0))); }

QFont printerFont() {
    const PrinterState& s = prn();
    QFont font(gdi::fontFamilyFor(s.face));
    // Keeps the point size positive even if the state holds zero or less.
    font.setPointSizeF(std::max(s.size, 0.1));
    font.setBold(s.bold);
    font.setItalic(s.italic);
    return font;
}

QFontMetricsF metrics() {
    // Measuring against the painter's device makes widths and heights match the printer's
    // resolution; with no document running, the default metrics are used instead.
    QPaintDevice* d = prn().painter.isActive() ? prn().painter.device() : nullptr;
    return d ? QFontMetricsF(printerFont(), d) : QFontMetricsF(printerFont());
}

void textOut(int32_t x, int32_t y, const QString& text) {
    QPainter& p = prn().painter;
    if (!p.isActive()) return;
    p.setFont(printerFont());
    p.setPen(prn().text);
    // drawText takes a baseline, so adding the ascent makes y the top of the text line.
    p.drawText(QPointF(x, y + metrics().ascent()), text);
}

bool fontStep(double step) {
    PrinterState& s = prn();
    const double start = s.size;
    // Rounding to hundredths keeps repeated 0.1 steps from drifting, e.g. 10 + 0.1 gives exactly
    // 10.1. A refused step returns false, which ends the fitting loops.
    const double next = std::round((start + step) * 100) / 100;
    if ((step < 0 && next < 1) || next > kMaxFontPoints) {
        s.size = start;
        return false;
    }
    s.size = next;
    return true;
}

// The picture's place on the paper for the renderer: the canvas that PrnPrepareCanvas sized.
class PrintedPicture : public PagePicture {
public:
    PrintedPicture(double aspect, const PbRect& r, bool blackWhite) : aspect_(aspect), r_(r), blackWhite_(blackWhite) {}
    double aspect() override { return aspect_; }
    // The painter and size are ignored; the rectangle is the canvas area that PrnPrepareCanvas
    // left between the title and description bands.
    QRect placeOn(QPainter&, QSize) override { return QRect(QPoint(r_.Left, r_.Top), QPoint(r_.Right, r_.Bottom)); }
    bool blackWhite() override { return blackWhite_; }

private:
    double aspect_;
    PbRect r_;
    bool blackWhite_;
};

// WinPrintPicture: the window composed into PbPrint for its place on the page.
void printPicture(int16_t window, int16_t picture, int16_t page) {
    // PbPrint is one canvas shared by every picture; PrnPrintPicture clears it after each one.
    PictureBox& box = PbPrint();
    if (WinKind(window) != WindowScreen || !WinForm(window)) {
        // A window without a composing routine prints as an empty white area.
        box.setPixelSize(1, 1);
        box.backColor = 0xFFFFFF;
        box.clear();
        return;
    }
    const double aspect = PrnPictureAspect(picture, page);
    const QSize size = ScOutputSize(window, aspect);
    PbRect r;
    // The canvas gets the window's output size for the picture's aspect on the page, and r
    // receives the drawing area inside it.
    PrnPrepareCanvas(box, size.width(), size.height(), picture, r, page);
    PrintedPicture place(aspect, r, PrnPage(page).BlackWhite);
    QPainter p(&box.image());
    ScRenderPage(window, p, place);
}

QStringList statusCells(const QString& line) { return line.split(QLatin1Char('\t')); }

}  // namespace

void PrnSetOutputDevice(QPagedPaintDevice* device) { prn().output = device; }

// Returns false while a document is already running, when there is neither an output device nor a
// printer device, or when the painter cannot begin. The document name is set only on the printer.
bool PrnStartDoc(const QString& name) {
    PrinterState& s = prn();
    if (s.painter.isActive()) return false;
    QPagedPaintDevice* device = s.output;
    if (!device) {
        QPrinter* printer = gdi::Printer::current().device();
        if (!printer) return false;
        printer->setDocName(name);
        device = printer;
    }
    if (!s.painter.begin(device)) return false;
    s.device = device;
    s.sheetsStarted = 0;
    return true;
}

bool PrnEndDoc() {
    PrinterState& s = prn();
    const bool onPrinter = s.device && s.device != s.output;
    // A painter that was never active counts as ended. A job the printer refused counts as failed
    // only when the printing went to the printer.
    const bool ended = !s.painter.isActive() || s.painter.end();
    s.device = nullptr;
    return ended && !(onPrinter && gdi::Printer::jobRefused());
}

void PrnPrint(PrintSource source) {
    StatusBeginAction();
    PrnPrintJob(source);
    StatusEndAction();
}

namespace {

// The windows the job prints: those chosen in the selection dialog, the active window, or
// those that the preview's pages show.
std::vector<int16_t> windowsToPrint(PrintSource source) {
    std::vector<int16_t> windows;
    // Each picture's window is taken in page order; a window shown twice is listed twice.
    if (source == PrintPreviewPages) {
        for (const PrintPageType& p : PrintPages)
            for (int16_t i = 0; i < PrnPictureCount(p); ++i) windows.push_back(p.Pictures[i].WindowIndex);
        return windows;
    }
    if (source == PrintChosenWindows) {
        WinSelectForOutput(3, 0, true);
        // SelectedWindows[0] holds the count and the indices follow it; the count is clamped so
        // the copy stays inside kMaxScreenWindows entries.
        const int count = std::clamp<int>(SelectedWindows[0], 0, kMaxScreenWindows);
        windows.assign(SelectedWindows.begin() + 1, SelectedWindows.begin() + 1 + count);
    } else if (WinIsUsed(WinActiveIndex())) {
        windows.push_back(WinActiveIndex());
    }
    return windows;
}

// The queue and the document show what the job prints: the window's title when it prints
// one window, else the program's name.
QString jobName(const std::vector<int16_t>& pages) {
    if (pages.size() == 1 && PrnPictureCount(PrintPages[pages[0]]) == 1)
        return WinCaptionOf(PrintPages[pages[0]].Pictures[0].WindowIndex);
    return QString::fromLatin1(PrjProductName);
}

}  // namespace

void PrnPrintJob(PrintSource source) {
    if (!PrnCheckDefaultPrinter()) return;
    const std::vector<int16_t> windows = windowsToPrint(source);
    if (windows.empty()) return;
    // Every road prints the arrangement that the preview shows for these windows, worked out
    // on the page records; the user's pages come back as they were when the job ends.
    const PrvKeptPages kept;
    // The windows are laid onto PrintPages; the pages that then hold any picture are the ones
    // printed.
    PrvArrangeWindows(&windows);
    std::vector<int16_t> pages;
    for (int16_t page = 0; page < kPrintPageCount; ++page)
        if (PrnPictureCount(PrintPages[page]) > 0) pages.push_back(page);
    // Nothing to print sends no job: a blank sheet would come out.
    if (pages.empty()) return;
    if (!PrnStartDoc(jobName(pages))) {
        MsgShow(txt::MsgPrinterNotOpened);
        return;
    }
    // Sheets are numbered over non-empty pages only, e.g. pages 0 and 3 print as sheets 1 and 2 of
    // 2.
    const auto total = int16_t(pages.size());
    for (int16_t k = 0; k < total; ++k) {
        const int16_t page = pages[size_t(k)];
        PrnSortPictures(page);
        PrintPages[page].SelectedPicture = PrnTopPicture(page);
        PrnPrintPage(page, int16_t(k + 1), total);
    }
    if (!PrnEndDoc()) MsgShow(txt::MsgPrinterNotOpened);
}

void PrnPrintPageWindows(const WindowList& list, int16_t page, int16_t sheet, int16_t sheets) {
    PrintPageType& p = PrnPage(page);
    p.PictureCount = 0;
    p.SelectedPicture = 0;
    // list[0] holds the count, clamped to the entries actually present, e.g. {5, a, b} gives 2, so
    // list[i + 1] stays in range. It is further capped at kPicturesPerPage.
    const int count = list.empty() ? 0 : std::clamp<int>(list[0], 0, int(list.size()) - 1);
    for (int i = 0; i < count && i < kPicturesPerPage; ++i) {
        p.Pictures[i].WindowIndex = list[size_t(i + 1)];
        PrnAddPicture(int16_t(i), page);
    }
    PrnSortPictures(page);
    p.SelectedPicture = PrnTopPicture(page);
    PrnPrintPage(page, sheet, sheets);
}

void PrnPrintPage(int16_t page, int16_t sheet, int16_t sheets) {
    if (sheets == 1) MsgBusyText(txt::StatusPrinting);
    else MsgBusyText2(txt::StatusPrintingPage, QString::number(sheet), QString::number(sheets));
    PrinterState& s = prn();
    s.text = Qt::black;
    // The post-increment makes newPage run only from the second sheet of a document onward.
    if (s.device && s.sheetsStarted++ > 0) s.device->newPage();
    const PrintPageType& p = PrnPage(page);
    const int16_t count = PrnPictureCount(p);
    // Pictures are painted in ascending Order, so higher Orders land on top; a picture whose Order
    // falls outside 0..count-1 is not printed.
    for (int16_t k = 0; k < count; ++k)
        for (int16_t i = 0; i < count; ++i)
            if (p.Pictures[i].Order == k) {
                PrnPrintPicture(i, page);
                break;
            }
    StatusReady();
}

void PrnPrintPicture(int16_t picture, int16_t page) {
    PrinterState& s = prn();
    if (!s.painter.isActive() || picture < 0 || picture >= kPicturesPerPage) return;
    PrintPageType& p = PrnPage(page);
    // PrintRect must be set before composing, because both the stretching below and PrnDrawTexts
    // read it.
    PrnSetPrintRect(PrnPositionOf(p.Pictures[picture]), page);
    printPicture(p.Pictures[picture].WindowIndex, picture, page);
    PictureBox& box = PbPrint();
    const PrintRectType& r = p.PrintRect;
    // An empty canvas leaves its area unpainted, but the texts and border are still drawn.
    if (box.hasPicture())
        PbStretchBitmap(s.painter, QRect(r.Left, r.Top, r.Width, r.Height), box.constImage(),
                        QRect(0, 0, box.width(), box.height()));
    PrnDrawTexts(picture, page);
    PbClearPicture(box);
}

void PrnPrepareCanvas(PictureBox& box, int32_t width, int32_t height, int16_t picture, PbRect& r, int16_t page) {
    // Each side is clamped to 1..32767 pixels.
    box.setPixelSize(std::clamp(width, 1, 32767), std::clamp(height, 1, 32767));
    box.backColor = 0xFFFFFF;
    box.foreColor = 0x000000;
    box.clear();
    r = PbClientRect(box);
    if (picture < 0 || picture >= kPicturesPerPage) return;
    const PagePictureType& pic = PrnPage(page).Pictures[picture];
    const double inner = box.height();
    // The bands are fractions of the canvas height, e.g. a height of 1000 with TitleFraction 0.1
    // moves Top down by 100.
    if (pic.Title) r.Top += coord(inner * pic.TitleFraction);
    if (WinDescrVisible(pic.WindowIndex)) r.Bottom -= coord(inner * pic.DescrFraction);
    // The area always keeps at least two pixels of height, even when the bands overlap.
    if (r.Bottom <= r.Top) r.Bottom = r.Top + 2;
}

void PrnDrawTexts(int16_t picture, int16_t page) {
    PrinterState& s = prn();
    if (!s.painter.isActive() || picture < 0 || picture >= kPicturesPerPage) return;
    PrintPageType& p = PrnPage(page);
    const PagePictureType& pic = p.Pictures[picture];
    PrintRectType& r = p.PrintRect;
    const int16_t window = pic.WindowIndex;
    // The text is drawn black on white, and the caller's colours are restored at the end.
    const QColor keptText = s.text, keptSecond = s.second;
    s.second = Qt::white;
    s.text = Qt::black;

    if (pic.Title) {
        // The title band is a fraction of the rectangle's height, e.g. 2000 × 0.05 gives 100. The
        // title is centred in it both ways, with a rule drawn under it.
        const int32_t t = coord(r.Height * pic.TitleFraction);
        const QString title = WinCaptionOf(window);
        PrnFitTitleFont(title, t, r.Width);
        textOut(coord(r.Left + (r.Width - PrnTextWidth(title)) / 2.0), coord(r.Top + (t - PrnTextHeight(title)) / 2.0),
                title);
        PrnDrawRule(r.Top + t, page);
    }

    // WinSelect is called before the window's form is read.
    WinSelect(window);
    MfScreen* form = WinForm(window);
    int32_t d = 0;
    if (form && WinDescrVisible(window)) {
        d = coord(r.Height * pic.DescrFraction);
        int32_t y = r.Top + r.Height - d;
        PrnDrawRule(y, page);
        const int32_t n = DescrLineCount(window);
        // The font is fitted so that a line of DescrLineWidth characters fills the width, then
        // each line is drawn one line height below the last.
        PrnFitDescrFont(form->client()->font().family(), r.Width, Windows[size_t(window)].DescrLineWidth, d, n);
        const int32_t step = PrnTextHeight(QString());
        const QStringList lines = DescrGetLines(form->TbDescription);
        y += 1;
        for (int32_t k = 0; k < n; ++k) {
            textOut(r.Left + 2, y, lines.value(k));
            y += step;
        }
        // The rectangle now ends two pixels below the last description line; the status band and
        // the frame use this height.
        r.Height = y - r.Top + 2;
    }

    // The status band needs a line to fit and a band to fit it in.
    const int32_t n = form ? SstLineCount(window) : -1;
    const int32_t sh = coord(r.Height * pic.StatusFraction);
    if (form && WinKind(window) == WindowScreen && n >= 0 && sh >= 1) {
        // The status band sits directly above the description band.
        int32_t y = r.Top + r.Height - sh - d + 1;
        PrnFitStatusFont(QStringLiteral("Arial"), sh, n + 1);
        const int32_t step = PrnTextHeight(QString());
        const QString head[3] = {form->TbStatHead[0]->text(), form->TbStatHead[1]->text(), form->TbStatHead[2]->text()};
        textOut(r.Left + 6, y, head[0]);
        // The middle and right headings are kept from starting left of the rectangle.
        textOut(std::max(r.Left, coord(r.Left + (r.Width - PrnTextWidth(head[1])) / 2.0)), y, head[1]);
        textOut(std::max(r.Left, r.Left + r.Width - 6 - PrnTextWidth(head[2])), y, head[2]);
        y += step + 1;
        PrnDrawRule(y, page);
        y += 1;
        const QStringList lines = form->TbStatus->toPlainText().split(QLatin1Char('\n'));
        for (int32_t k = 0; k < n; ++k) {
            const QStringList cells = statusCells(lines.value(k));
            // The cells go at the left, one quarter and three quarters of the width; a line with
            // fewer than two cells leaves its row blank but still advances.
            if (cells.size() >= 2) {
                textOut(r.Left + 6, y, cells[0]);
                textOut(coord(r.Left + r.Width / 4.0), y, cells[1]);
                if (cells.size() >= 3) textOut(coord(r.Left + 3.0 * r.Width / 4), y, cells[2]);
            }
            y += step;
        }
    }

    if (pic.Border) {
        s.text = Qt::black;
        PrnDrawFrame(r);
    }
    s.text = keptText;
    s.second = keptSecond;
}

void PrnDrawRule(int32_t y, int16_t page) {
    QPainter& p = prn().painter;
    if (!p.isActive()) return;
    const PrintRectType& r = PrnPage(page).PrintRect;
    // A width-0 pen draws a cosmetic one-pixel line at any resolution.
    p.setPen(QPen(prn().text, 0));
    p.drawLine(QPoint(r.Left, y), QPoint(r.Left + r.Width, y));
}

void PrnDrawFrame(const PrintRectType& rect) {
    QPainter& p = prn().painter;
    if (!p.isActive()) return;
    p.setPen(QPen(prn().text, 0));
    p.setBrush(Qt::NoBrush);
    // Two rectangles, the second inset by one pixel, give a two-pixel border.
    for (int32_t k = 0; k <= 1; ++k) {
        const QPoint corners[4] = {{rect.Left + k, rect.Top + k},
                                   {rect.Left + rect.Width - k, rect.Top + k},
                                   {rect.Left + rect.Width - k, rect.Top + rect.Height - k},
                                   {rect.Left + k, rect.Top + rect.Height - k}};
        p.drawPolygon(corners, 4);
    }
}

void PrnSetFont(const QString& face, double size) {
    PrinterState& s = prn();
    s.face = face;
    // A size of zero or less keeps the previous size; bold and italic are always cleared.
    if (size > 0) s.size = std::min(size, kMaxFontPoints);
    s.bold = s.italic = false;
}

bool PrnFontSizeUp() { return fontStep(0.1); }
bool PrnFontSizeDown() { return fontStep(-0.1); }
double PrnFontSize() { return prn().size; }

double PrnPointsForPixels(int32_t pixels) {
    QPaintDevice* d = prn().painter.isActive() ? prn().painter.device() : nullptr;
    const double dpi = d ? d->logicalDpiY() : PrnDpi(false);
    // Twips per pixel (1440/dpi) times 0.05 points per twip equals pixels × 72/dpi, e.g. 100
    // pixels at 300 dpi gives 24 points.
    return pixels * (1440.0 / std::max(dpi, 1.0)) * 0.05;
}

void PrnFitTitleFont(const QString& title, int32_t height, int32_t width) {
    PrnSetFont(QStringLiteral("Arial"), PrnPointsForPixels(height - 2));
    // The font shrinks in 0.1-point steps until the title is narrower than the width or the size
    // reaches 1 point.
    while (PrnTextWidth(title) >= width && PrnFontSizeDown()) {}
}

void PrnFitDescrFont(const QString& face, int32_t width, int32_t charsPerLine, int32_t height, int32_t lineCount) {
    PrnSetFont(face, PrnPointsForPixels(height / std::max(lineCount, 1)));
    const QString blanks(std::max(charsPerLine, 0), QLatin1Char(' '));
    // The font first grows until a blank line of charsPerLine characters reaches width − 4, then
    // shrinks until it is narrower, so the result never overshoots.
    while (PrnTextWidth(blanks) < width - 4 && PrnFontSizeUp()) {}
    while (PrnTextWidth(blanks) >= width - 4 && PrnFontSizeDown()) {}
}

void PrnFitStatusFont(const QString& face, int32_t height, int32_t lineCount) {
    const int32_t n = std::max(lineCount, 1);
    PrnSetFont(face, PrnPointsForPixels(height / n));
    // n − 1 newlines make PrnTextHeight measure n lines; the font grows, then shrinks until they
    // fit the height.
    const QString lines(n - 1, QLatin1Char('\n'));
    while (PrnTextHeight(lines) < height && PrnFontSizeUp()) {}
    while (PrnTextHeight(lines) > height && PrnFontSizeDown()) {}
}

int32_t PrnTextWidth(const QString& text) { return coord(metrics().horizontalAdvance(text)); }

// The line count is the number of newlines plus one, so an empty string gives one line's height,
// which the callers use as their line step.
int32_t PrnTextHeight(const QString& text) { return coord(metrics().height() * (text.count(QLatin1Char('\n')) + 1)); }
