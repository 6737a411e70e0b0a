/*
 * Renders a screen window's content without drawing on the window itself. ScRenderWindow copies
 * the shown picture unscaled and, when the description is visible, draws a one-pixel line and the
 * description lines beneath it. ScRenderPage gets the aspect from the page and sizes the output
 * with ScOutputSize. It then places that output on the page, stretches the stored picture from the
 * shared PbTmp1 into the place and clears PbTmp1.
 */
#include "screens/screen_rendering.h"

#include <QPainter>
#include <QPlainTextEdit>

#include <algorithm>

#include "screens/picture_box_drawing.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"

bool WinRenderTo(int16_t index, PictureBox& target) {
    return WinKind(index) == WindowScreen && ScRenderWindow(index, target);
}

bool ScRenderWindow(int16_t index, PictureBox& target) {
    MfScreen* form = WinForm(index);
    if (!form) return false;
    const gdi::ColorRef back = gdi::ColorRef(WinBackColour(index));
    const gdi::ColorRef fore = gdi::ColorRef(WinTextColour(index));
    const int32_t w = form->clientWidth();
    const int32_t d = DescrPaneHeight(index);
    const PictureBox& shown = form->PbGraph->box();
    // The target is the client width wide and as tall as the picture plus the description pane.
    target.setPixelSize(w, shown.height() + d);
    target.backColor = back;
    target.clear();
    QPainter p(&target.image());
    if (shown.hasPicture()) PbStretchBitmap(p, QRect(0, 0, shown.width(), shown.height()), shown.constImage(),
                                            QRect(0, 0, shown.width(), shown.height()));
    if (Windows[size_t(index)].ViewDescr) {
        const int32_t y = shown.height();
        p.fillRect(QRect(0, y, w, 1), gdi::toQColor(fore));
        QFont font = form->client()->font();
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        p.setPen(gdi::toQColor(fore));
        const QStringList lines = DescrGetLines(form->TbDescription);
        const int32_t count = std::min<int32_t>(DescrLineCount(index), int32_t(lines.size()));
        const int32_t step = DescrLineHeight(index);
        const int ascent = QFontMetrics(font).ascent();
        // For example, with y = 300, step 14 and ascent 11, the baselines fall at 312, 326 and so
        // on.
        for (int32_t k = 0; k < count; ++k) p.drawText(QPoint(1, y + 1 + k * step + ascent), lines[k]);
    }
    // The painter must end before refresh, or refresh would see a half-drawn image.
    p.end();
    target.refresh();
    return true;
}

QSize ScOutputSize(int16_t index, double aspect) {
    MfScreen* form = WinForm(index);
    // With no form, or an aspect of 0 or less, the result is an empty QSize.
    if (!form || aspect <= 0) return {};
    const int32_t w0 = std::max(form->PbGraph->box().width(), form->PbDefGraph.width());
    const int32_t h0 = std::max(1, int32_t(w0 / aspect));
    const int32_t natural = form->PbDefGraph.height();
    // For example, widths 640 and aspect 2 give h0 = 320; with a natural height of 480, the result
    // grows to 960 by 480.
    if (h0 < natural) return QSize(int32_t(double(form->PbGraph->box().width()) * natural / h0), natural);
    return QSize(w0, h0);
}

bool ScRenderPage(int16_t index, QPainter& target, PagePicture& page) {
    MfScreen* form = WinForm(index);
    if (!form) return false;
    const QSize size = ScOutputSize(index, page.aspect());
    const QRect place = page.placeOn(target, size);
    PictureBox& work = PbTmp1();
    work.setPixelSize(WinPictureWidth(index), WinPictureHeight(index));
    PbCopyPicture(form->PbDefGraph, work, false);
    if (page.blackWhite()) PbInvertGrey(work);
    // The page rectangle's right and bottom are inclusive, hence the +1 in width and height.
    PbStretchBitmap(target, QRect(place.left(), place.top(), place.right() - place.left() + 1,
                                  place.bottom() - place.top() + 1),
                    work.constImage(), QRect(0, 0, work.width(), work.height()));
    // PbTmp1 is shared, so it is cleared once the stretch is done.
    PbClearPicture(work);
    return true;
}
