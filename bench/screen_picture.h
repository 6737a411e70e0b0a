#pragma once
// The instrument screen the picture benchmarks work on: a 642 x 442 PNG with a title band
// and mostly flat grey, speckled with colour so that compression has something to do.
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <random>

inline QString screenPng(const QTemporaryDir& dir) {
    QImage screen(642, 442, QImage::Format_RGB32);
    std::mt19937 random(4);
    for (int y = 0; y < 442; ++y)
        for (int x = 0; x < 642; ++x)
            screen.setPixel(x, y, y < 60 ? qRgb(0, 0, 150) : (random() & 3) ? qRgb(206, 207, 206) : qRgb(x & 0xFF, y & 0xFF, 0));
    const QString png = dir.filePath("screen.png");
    screen.save(png);
    return png;
}
