#pragma once
// A picture box: a drawing surface of a given pixel size with its font and colours, drawn
// into by the picture-box helpers and, through its device context, by the libraries. A box
// may be shown by a view widget (the screen windows' visible picture) or stay hidden (the
// work boxes PbPrint and PbTmp1).
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "gdi/gdi.h"

class PictureBox {
public:
    PictureBox() = default;
    virtual ~PictureBox() = default;
    PictureBox(const PictureBox&) = delete;
    PictureBox& operator=(const PictureBox&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The inner area becomes width x height pixels (each at least 1); the drawing keeps its
    // top-left part, new parts get the back colour.
    void setPixelSize(int width, int height);

    // The drawing surface, made in the back colour on first use.
    QImage& image();
    const QImage& constImage() const { return image_; }
    bool hasPicture() const { return !image_.isNull(); }
    // Drops the drawing and its memory; the size stays.
    void clearPicture();
    // Takes the source's drawing as it stands, shared (not copied) until either box is drawn on.
    void sharePicture(const PictureBox& source) { image_ = source.image_; }
    // Paints the whole area in the back colour.
    void clear();

    // Font by Windows face name and realised point size (see gdi/fonts.h).
    QString fontName = QStringLiteral("MS Sans Serif");
    double fontSize() const { return fontSize_; }
    void setFontSize(double points);
    bool fontBold = false, fontItalic = false, fontUnderline = false;
    QFont font() const;
    int textWidth(const QString& text) const;
    int textHeight() const;  // the height of one line

    gdi::ColorRef foreColor = 0x000000;
    gdi::ColorRef backColor = 0xFFFFFF;

    // The view that shows the box; repainted after drawing.
    void setView(QWidget* view) { view_ = view; }
    void refresh();

private:
    friend class PictureBoxDc;
    // The box becomes width x height pixels (each at least 1) with a drawing whose pixels are
    // not set yet; a drawing of that size keeps its memory.
    QImage& unpaintedPicture(int width, int height);

    int width_ = 1, height_ = 1;
    double fontSize_ = 8.25;
    QImage image_;
    QPointer<QWidget> view_;
};

// A device context on a picture box's drawing for as long as it lives.
class PictureBoxDc {
public:
    explicit PictureBoxDc(PictureBox& box) : dc_(gdi::createDc(&box.image())) {}
    // For a picture to be drawn in: the box becomes width x height pixels, in its back colour
    // wherever the picture leaves them (a picture written whole spares that painting).
    PictureBoxDc(PictureBox& box, int width, int height)
        : dc_(gdi::createDc(&box.unpaintedPicture(width, height), box.backColor)) {}
    ~PictureBoxDc() { gdi::deleteDc(dc_); }
    PictureBoxDc(const PictureBoxDc&) = delete;
    PictureBoxDc& operator=(const PictureBoxDc&) = delete;
    gdi::HDC get() const { return dc_; }

private:
    gdi::HDC dc_;
};

// A widget that shows a picture box at its top-left corner; its size follows the box.
class PictureBoxView : public QWidget {
public:
    explicit PictureBoxView(QWidget* parent = nullptr);
    PictureBox& box() { return box_; }
    // Moves the view and gives its box the new size in pixels.
    void place(int left, int top, int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PictureBox box_;
};

// The main window's two hidden work boxes: PbPrint composes a window's picture for the
// clipboard, files and pages; PbTmp1 is the scratch surface for rotated texts and pages.
PictureBox& PbPrint();
PictureBox& PbTmp1();
