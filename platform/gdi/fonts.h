#pragma once
// Fonts by their Windows face names. The Windows core faces are drawn with installed
// metric-compatible faces (Liberation); sizes are realised as whole pixel heights at 96 dots
// per inch, as the display realises them, so a size read back is the size actually drawn.
#include <QFont>
#include <QString>

namespace gdi {

inline constexpr int kPixelsPerInch = 96;
inline constexpr int kTwipsPerPixel = 15;

// The installed family that draws the face; a face without a substitute stands for itself.
QString fontFamilyFor(const QString& face);
// True when the face, through its substitute where it has one, is installed.
bool fontInstalled(const QString& face);
// The point size a request for points gives: a whole number of pixels, at least one.
double realizedPointSize(double points);
// Pixels are drawn without smoothing, as the program's bitmap faces were.
QFont makeFont(const QString& face, double points, bool bold = false, bool italic = false, bool underline = false);

}  // namespace gdi
