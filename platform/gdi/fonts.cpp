/*
 * Maps Windows face names to families through a fixed table of Liberation substitutes. It builds
 * QFonts sized in whole pixels at kPixelsPerInch without antialiasing, and realizedPointSize
 * reports the point size that this rounding really gives.
 */
#include "gdi/fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

struct Substitute {
    const char* face;
    const char* family;
};

constexpr Substitute kSubstitutes[] = {
    {"MS Sans Serif", "Liberation Sans"},   {"Microsoft Sans Serif", "Liberation Sans"},
    {"Small Fonts", "Liberation Sans"},     {"Arial", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"}, {"Courier New", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
};

// Converts points to pixels at kPixelsPerInch, rounded, and never below one pixel.
int pixelHeight(double points) { return std::max(1, int(std::lround(points * kPixelsPerInch / 72.0))); }

}  // namespace

QString fontFamilyFor(const QString& face) {
    const QString trimmed = face.trimmed();
    // The face is trimmed and compared case-insensitively. A face not in the table is returned
    // trimmed, as its own family.
    for (const Substitute& s : kSubstitutes)
        if (trimmed.compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0) return QLatin1String(s.family);
    return trimmed;
}

bool fontInstalled(const QString& face) {
    const QString family = fontFamilyFor(face);
    // An empty face never counts as installed.
    return !family.isEmpty() && QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

double realizedPointSize(double points) { return pixelHeight(points) * 72.0 / kPixelsPerInch; }

QFont makeFont(const QString& face, double points, bool bold, bool italic, bool underline) {
    QFont font(fontFamilyFor(face));
    font.setPixelSize(pixelHeight(points));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace gdi
