/*
 * A box makes its RGB32 drawing only when something draws on it, filled in the back colour, and
 * keeps it in step with its pixel size. The view paints that drawing, or just the back colour
 * while none exists.
 */
#include "screens/picture_box.h"

#include <QPainter>

#include <algorithm>

#include "gdi/fonts.h"

void PictureBox::setPixelSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    // The old drawing is painted at 0,0 onto a fresh back-coloured image. Going from 100x50 to
    // 120x60 adds a 20-pixel strip on the right and a 10-pixel strip below; shrinking crops the
    // right and bottom.
    if (!image_.isNull()) {
        QImage resized(width_, height_, QImage::Format_RGB32);
        resized.fill(gdi::toQColor(backColor));
        QPainter p(&resized);
        p.drawImage(0, 0, image_);
        p.end();
        image_ = std::move(resized);
    }
    if (view_) view_->resize(width_, height_);
}

QImage& PictureBox::image() {
    if (image_.isNull()) {
        image_ = QImage(width_, height_, QImage::Format_RGB32);
        image_.fill(gdi::toQColor(backColor));
    }
    return image_;
}

void PictureBox::clearPicture() { image_ = QImage(); }

QImage& PictureBox::unpaintedPicture(int width, int height) {
    // A drawing of another size is dropped first, so that the new size copies nothing over.
    if (image_.width() != std::max(width, 1) || image_.height() != std::max(height, 1)) clearPicture();
    setPixelSize(width, height);
    // A drawing that already matches the size survives with its old pixels. A new one is left
    // uninitialised for the caller to cover.
    if (image_.isNull()) image_ = QImage(width_, height_, QImage::Format_RGB32);
    return image_;
}

void PictureBox::clear() { image().fill(gdi::toQColor(backColor)); }

void PictureBox::setFontSize(double points) { fontSize_ = gdi::realizedPointSize(points); }

QFont PictureBox::font() const { return gdi::makeFont(fontName, fontSize_, fontBold, fontItalic, fontUnderline); }

int PictureBox::textWidth(const QString& text) const { return QFontMetrics(font()).horizontalAdvance(text); }

int PictureBox::textHeight() const { return QFontMetrics(font()).height(); }

void PictureBox::refresh() {
    if (view_) view_->update();
}

PictureBoxView::PictureBoxView(QWidget* parent) : QWidget(parent) {
    box_.setView(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBoxView::place(int left, int top, int width, int height) {
    move(left, top);
    box_.setPixelSize(width, height);
    resize(box_.width(), box_.height());
}

void PictureBoxView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // constImage is used so that painting never creates the drawing.
    if (box_.hasPicture()) p.drawImage(0, 0, box_.constImage());
    else p.fillRect(rect(), gdi::toQColor(box_.backColor));
}

// Each work box is made on the first call and has no view, so refresh() on it does nothing.
PictureBox& PbPrint() {
    static PictureBox box;
    return box;
}

PictureBox& PbTmp1() {
    static PictureBox box;
    return box;
}
