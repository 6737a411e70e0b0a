/*
 * Keeps one off-screen image of the preview page and paints into it the margin frame, the
 * pictures, their outlines and the selection handles. PrvRedrawPage clears the image and marks
 * every picture pending. PrvDrawPending then draws the pending pictures in stacking order: each is
 * first composed in the scratch box (title, description, page rendering) and then shrunk into its
 * view rectangle. Erasing a picture fills its old place with the background and marks every
 * picture that overlaps it, directly or through a chain, so that the next PrvDrawPending restores
 * them. Handles are inverted rather than painted, so a second PrvToggleSelection at the same place
 * removes them.
 */
#include "screens/preview_drawing.h"

#include "screens/picture_box.h"
#include "screens/picture_box_drawing.h"
#include "screens/screen_rendering.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/status_bar.h"
#include "text_ids.h"
#include "shell/text_service.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// Also used by PrvErasePicture to blank a picture's old place; the top byte is alpha, here fully
// opaque.
QRgb PreviewBackColor = 0xFFFFFFFF;

namespace {

constexpr double kTwipsPerPixelY = 15;

// std::nearbyint follows the current rounding mode, which by default rounds halves to even, so
// 20.5 becomes 20.
int32_t round32(double v) { return int32_t(std::nearbyint(v)); }

// The page view's image at the view's size, kept across redraws.
QImage& view() {
    // The image is rebuilt only when the view rectangle changes size; a rebuild drops the drawing
    // and starts from a plain background, otherwise earlier drawing stays.
    static QImage image;
    const PrintRectType v = PrvViewRect();
    if (image.width() != v.Width || image.height() != v.Height) {
        image = QImage(v.Width, v.Height, QImage::Format_RGB32);
        image.fill(PreviewBackColor);
    }
    return image;
}

// Both corners are included, so with a one-pixel pen the frame covers columns l to r and rows t to
// b.
void box(QPainter& p, int32_t l, int32_t t, int32_t r, int32_t b) {
    p.drawLine(l, t, r, t);
    p.drawLine(r, t, r, b);
    p.drawLine(r, b, l, b);
    p.drawLine(l, b, l, t);
}

// The picture's place in the scratch box: what the text block left of it.
class PreviewPicture : public PagePicture {
public:
    PreviewPicture(double aspect, QRect place, bool blackWhite) : aspect_(aspect), place_(place), blackWhite_(blackWhite) {}
    double aspect() override { return aspect_; }
    // The painter and size are ignored: the page always goes into the rectangle that
    // PrvDrawTextBlock left free.
    QRect placeOn(QPainter&, QSize) override { return place_; }
    bool blackWhite() override { return blackWhite_; }

private:
    double aspect_;
    QRect place_;
    bool blackWhite_;
};

// Starts from the size for h - 2 pixels, then shrinks in 0.1-point steps until the text is
// narrower than width or the size can no longer change.
void fitTitleFont(PictureBox& surface, const QString& text, int32_t h, int32_t width) {
    PbSetFont(surface, QStringLiteral("Arial"), PrvFontSizeForHeight(h - 2));
    while (surface.textWidth(text) >= width)
        if (!PbFontSizeStep(surface, -0.1)) break;
}

// A row of chars spaces stands in for a full description line; in a fixed-pitch face such as
// Courier New it has the width of any line of that many characters. The font grows until the row
// reaches width - 2 and then shrinks until it is no wider, unless a step can no longer change the
// size.
void fitDescriptionFont(PictureBox& surface, const QString& name, int32_t width, int32_t chars, int32_t h, int32_t n) {
    const int32_t avail = width - 2;
    const int32_t perLine = n > 0 ? h / n : 0;
    PbSetFont(surface, name, PrvFontSizeForHeight(perLine));
    const QString line(std::max(chars, 0), QLatin1Char(' '));
    while (surface.textWidth(line) < avail)
        if (!PbFontSizeStep(surface, 0.1)) break;
    while (surface.textWidth(line) > avail)
        if (!PbFontSizeStep(surface, -0.1)) break;
}

}  // namespace

QImage& PrvPageImage() { return view(); }

// At 15 twips per pixel and 20 twips per point this is 0.75 points per pixel, so a height of 20
// pixels asks for a 15-point font.
float PrvFontSizeForHeight(int32_t pixels) { return float(kTwipsPerPixelY * 0.05 * pixels); }

void PrvDrawMarginFrame(int16_t page) {
    const PrintRectType m = PrvMarginRect(page);
    QPainter p(&view());
    QPen pen{QColor(kPreviewGrey)};
    pen.setStyle(Qt::DashLine);
    pen.setWidth(0);
    p.setPen(pen);
    // The frame lies one pixel outside the margin: for Left 10 and Width 100 its sides run along
    // columns 9 and 110, leaving columns 10 to 109 inside.
    const int32_t l = m.Left - 1, t = m.Top - 1, r = m.Left + m.Width, b = m.Top + m.Height;
    box(p, l, t, r, b);
}

void PrvClearView(int16_t page) {
    // The fill wipes the frame as well, so PrvDrawMarginFrame draws it again straight after.
    view().fill(PreviewBackColor);
    PrvDrawMarginFrame(page);
}

void PrvMarkAllPending(int16_t page) {
    PrintPageType& p = PrnPage(page);
    for (int16_t i = 0; i < PrnPictureCount(p); ++i) p.Pictures[i].RedrawPending = true;
}

void PrvRedrawPage(int16_t page) {
    PrvClearView(page);
    PrvMarkAllPending(page);
    PrvDrawPending(page);
    PrvRefreshView();
}

void PrvDrawPending(int16_t page) {
    PrintPageType& p = PrnPage(page);
    const int16_t n = PrnPictureCount(p);
    if (n == 0) return;
    StatusShowBusyId(txt::StatusDrawingPicture);
    // Pass z draws the first picture whose Order equals z, so Order 0 lies at the bottom. A
    // picture whose Order falls outside 0 to n-1, or repeats an earlier picture's, is never
    // visited and keeps its pending mark. Each visited picture loses its mark whether or not it
    // was drawn.
    for (int16_t z = 0; z < n; ++z)
        for (int16_t i = 0; i < n; ++i) {
            PagePictureType& pic = p.Pictures[i];
            if (pic.Order != z) continue;
            if (pic.RedrawPending) PrvDrawPicture(i, PbPrint(), page);
            pic.RedrawPending = false;
            break;
        }
    // The handles are drawn after all the pictures, so no picture covers them.
    if (p.SelectedPicture >= 0 && p.SelectedPicture < n) PrvToggleSelection(true, p.Pictures[p.SelectedPicture].ViewRect, page);
    StatusReady();
    PrvRefreshView();
}

void PrvDrawPicture(int16_t picture, PictureBox& scratch, int16_t page) {
    PrintPageType& p = PrnPage(page);
    const PagePictureType& pic = p.Pictures[picture];
    const int16_t window = pic.WindowIndex;
    const PrintRectType& r = pic.ViewRect;
    // Only a screen window with a form has a rendering. The output sizes are held at 1 or more, so
    // the scratch box never gets a zero size.
    if (WinKind(window) == WindowScreen && WinForm(window)) {
        const double aspect = PrnPictureAspect(picture, page);
        const QSize size = ScOutputSize(window, aspect);
        QRect rest;
        PrvDrawTextBlock(scratch, std::max(size.width(), 1), std::max(size.height(), 1), picture, rest, page);
        PreviewPicture place(aspect, QRect(rest.left(), rest.top(), rest.width(), rest.height()), p.BlackWhite);
        QPainter sp(&scratch.image());
        ScRenderPage(window, sp, place);
    } else {
        // No composing routine for this kind: its place stays white.
        scratch.setPixelSize(1, 1);
        scratch.backColor = 0xFFFFFF;
        scratch.clear();
    }
    // A picture with no width or height in the view is not copied, but its outline is still drawn.
    if (r.Width > 0 && r.Height > 0 && !scratch.constImage().isNull()) {
        // The small picture averages what it shrinks, so thin grid lines stay as lighter
        // lines instead of falling between the pixels that a plain stretch keeps.
        const QImage small =
            scratch.constImage().scaled(r.Width, r.Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter vp(&view());
        vp.drawImage(QPoint(r.Left, r.Top), small);
    }
    PrvDrawOutline(picture, page);
}

void PrvDrawOutline(int16_t picture, int16_t page) {
    const PagePictureType& pic = PrnPage(page).Pictures[picture];
    const PrintRectType& r = pic.ViewRect;
    const PrintRectType v = PrvViewRect();
    int32_t right = r.Left + r.Width - 1, bottom = r.Top + r.Height - 1;
    QPainter p(&view());
    if (pic.Border) {
        p.setPen(QPen(Qt::black, 0));
    } else {
        p.setPen(QPen(QColor(kPreviewGrey), 0));
        // A borderless picture's grey outline is pulled in by one pixel on any side where the
        // picture is at least as wide or as tall as the view.
        if (v.Width <= r.Width) --right;
        if (v.Height <= r.Height) --bottom;
    }
    box(p, r.Left, r.Top, right, bottom);
}

void PrvToggleSelection(bool withHandles, const PrintRectType& r, int16_t page) {
    const PrintPageType& pg = PrnPage(page);
    const int32_t right = r.Left + r.Width - 1, bottom = r.Top + r.Height - 1;
    QPainter p(&view());
    if (withHandles) {
        // Handles are 7 by 7 squares centred on the corners and the edge midpoints. For Left 10
        // and Width 21 the middle column is round32(20.5), which is 20.
        const int32_t cx = round32(r.Left + r.Width / 2.0), cy = round32(r.Top + r.Height / 2.0);
        const int32_t points[8][2] = {{r.Left, r.Top}, {cx, r.Top},       {right, r.Top},   {right, cy},
                                      {right, bottom}, {cx, bottom},      {r.Left, bottom}, {r.Left, cy}};
        // Not-xor: the same handles drawn twice give back the pixels under them.
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        for (const auto& pt : points) p.fillRect(QRect(pt[0] - 3, pt[1] - 3, 7, 7), QColor(kPreviewGrey));
        // The outline below is painted normally, after the composition mode has been set back.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const int16_t s = pg.SelectedPicture;
    // Whether the outline is drawn depends on the selected picture's border, whichever rectangle r
    // is.
    if (s >= 0 && s < PrnPictureCount(pg) && !pg.Pictures[s].Border) {
        p.setPen(QPen(QColor(kPreviewGrey), 0));
        box(p, r.Left, r.Top, right, bottom);
    }
}

// The placement gives the picture's old place: the handles there are toggled, the area is blanked,
// and the picture, along with everything that overlaps it, is marked for the next PrvDrawPending.
void PrvErasePicture(int16_t picture, const PagePictureType& placement, int16_t page) {
    PrintPageType& p = PrnPage(page);
    PrintRectType r;
    PrvPlacementToPixels(placement, r, page);
    PrvToggleSelection(true, r, page);
    if (r.Width > 0 && r.Height > 0) {
        QPainter vp(&view());
        vp.fillRect(QRect(r.Left, r.Top, r.Width, r.Height), QColor::fromRgb(PreviewBackColor));
    }
    p.Pictures[picture].RedrawPending = true;
    PrvMarkOverlapping(r, page);
}

// Each newly marked picture has its own rectangle checked in turn, so a chain of overlaps is
// followed: if A overlaps r and B overlaps only A, both become pending. Pictures already pending
// are skipped, so each picture is marked at most once and the recursion ends.
void PrvMarkOverlapping(const PrintRectType& r, int16_t page) {
    PrintPageType& p = PrnPage(page);
    for (int16_t j = 0; j < PrnPictureCount(p); ++j) {
        PagePictureType& pic = p.Pictures[j];
        if (pic.RedrawPending || !PrvRectsOverlap(pic.ViewRect, r)) continue;
        pic.RedrawPending = true;
        PrvMarkOverlapping(pic.ViewRect, page);
    }
}

void PrvDrawTextBlock(PictureBox& surface, int32_t width, int32_t height, int16_t picture, QRect& rect, int16_t page) {
    const PagePictureType& pic = PrnPage(page).Pictures[picture];
    surface.setPixelSize(width, height);
    surface.backColor = 0xFFFFFF;
    surface.clear();
    int32_t left = 0, top = 0, right = width, bottom = height;
    QPainter p(&surface.image());
    p.setPen(Qt::black);
    if (pic.Title) {
        const QString text = WinCaptionOf(pic.WindowIndex);
        // The title height is rounded and cut to 16 bits; with a height of 100 and a TitleFraction
        // of 0.1 it is 10.
        const int32_t titleH = int16_t(std::nearbyint(double(height) * pic.TitleFraction));
        fitTitleFont(surface, text, titleH, right - left);
        // The title is centred, but never starts left of the block.
        const int32_t x = std::max(round32((right - left - surface.textWidth(text)) / 2.0 + left), left);
        p.setFont(surface.font());
        p.drawText(QPoint(x, top + 1 + QFontMetrics(surface.font()).ascent()), text);
        top += titleH;
        // The separating line lies on the title area's last row.
        p.drawLine(left, top - 1, right - left, top - 1);
    }
    WinSelect(pic.WindowIndex);
    if (WinDescrVisible(pic.WindowIndex)) {
        const int32_t descrH = round32(double(height) * pic.DescrFraction);
        MfScreen* form = WinForm(pic.WindowIndex);
        const QStringList lines = form ? DescrGetLines(form->TbDescription) : QStringList();
        const int32_t n = std::min<int32_t>(DescrLineCount(pic.WindowIndex), int32_t(lines.size()));
        fitDescriptionFont(surface, QStringLiteral("Courier New"), right - left, Windows[size_t(pic.WindowIndex)].DescrLineWidth, descrH, n);
        const int32_t lineH = surface.textHeight();
        // The block takes n lines plus 2 pixels from the bottom. descrH only sets the starting
        // font size, so the block's real height is n times the fitted line height plus 2.
        bottom = bottom - 2 - n * lineH;
        p.drawLine(left, bottom + 1, right - left, bottom + 1);
        p.setFont(surface.font());
        const int ascent = QFontMetrics(surface.font()).ascent();
        for (int32_t k = 0; k < n; ++k) p.drawText(QPoint(left + 1, bottom + 2 + k * lineH + ascent), lines[k]);
    }
    // A block that meets or crosses the title would leave no room, so the picture keeps at least 2
    // rows below the title.
    if (bottom <= top) bottom = top + 2;
    // Continuing the title example with no description, the area runs from (0,10) to (199,99) on a
    // 200-pixel-wide surface, which is 200 by 90.
    rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
