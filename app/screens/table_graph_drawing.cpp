/*
 * Lays out and paints the table graph into a PictureBox, in a fixed order. Font fitting repeats
 * the vertical layout, the label column and the horizontal layout, and writes the plot's pixel
 * bounds into GraphDiagram. The frame then copies the plot rectangle into FrameRect, which the
 * emblem, the grid and the clipped Trazel trace call all use. The y labels and legends come last.
 * GraphLayout's window index and GraphStopFrequency are set from table_graph.cpp before the first
 * draw.
 */
#include "screens/table_graph_drawing.h"

#include "screens/table_graph.h"
#include "screens/window_table.h"
#include "shell/library_bindings.h"
#include "shell/text_service.h"
#include "text_ids.h"
#include "shell/utilities.h"
#include "shell/value_format.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "gdi/gdi.h"

GraphLayoutType GraphLayout;
std::array<GraphLegend, 3> GraphLegends;
double GraphStopFrequency = 0;

namespace {

// These symbols only measure the width of the y label column, which is as wide as the widest of
// them.
constexpr uint32_t kUnitHz = txt::SymbolHz;
constexpr uint32_t kUnitTexts[] = {txt::SymbolDb,   txt::SymbolDbm, txt::SymbolDbuv,
                                   txt::SymbolDbmv, txt::SymbolW,   txt::SymbolV};
constexpr uint32_t kLegendColour = 0xF7F3F7;

int32_t rounded(double v) { return int32_t(std::nearbyint(v)); }

// A margin of n pixels at the opening size, shrunk in proportion in a smaller box.
int32_t margin(const GraphLayoutType& l, int32_t n, bool horizontal) {
    // The reference size is the Width or Height the viewer stored in its window record on load;
    // the current extent is Area's right or bottom coordinate.
    const WindowType* w = WinIsUsed(l.WindowIndex) ? &Windows[size_t(l.WindowIndex)] : nullptr;
    const int32_t size = w ? (horizontal ? w->Width : w->Height) : 0;
    return GnlMulDiv(n, horizontal ? l.Area.Right : l.Area.Bottom, size);
}

void selectFont(PictureBox& box, PbFontRec& font) { PbSetFontRec(box, font); }

// The emblem's figure in units of 0..200: a trace over an axis corner.
constexpr std::array<std::array<int, 4>, 6> kEmblem = {{{20, 20, 20, 180},
                                                        {20, 180, 180, 180},
                                                        {30, 150, 70, 60},
                                                        {70, 60, 110, 130},
                                                        {110, 130, 150, 40},
                                                        {150, 40, 180, 90}}};

}  // namespace

void GraphDefaults(GraphLayoutType& layout, int16_t windowIndex) {
    layout.WindowIndex = windowIndex;
    layout.BackColour = 0x180000;
    layout.TextColour = 0xF7F3F7;
    layout.FrameColour = 13552590;
    layout.VertGrid = 1;
    layout.HorzGrid = 1;
}

// The plot leaves 10 scaled pixels and three text heights above it, and 13 scaled pixels and two
// text heights below. Example with an unscaled Area from 0 to 560 and a text height of 16: top 58,
// bottom 515, and the odd height 457 grows to 458.
void GraphVerticalLayout(PictureBox& box, GraphLayoutType& l) {
    selectFont(box, l.FontA);
    const double th = box.textHeight();
    const int32_t a = margin(l, 3, false), b = margin(l, 7, false);
    l.PlotRect.Top = rounded(l.Area.Top + b + a + 3 * th);
    l.PlotRect.Bottom = rounded(l.Area.Bottom - b - a - margin(l, 3, false) - 2 * th);
    if (l.PlotRect.Bottom < l.PlotRect.Top + 10) l.PlotRect.Bottom = l.PlotRect.Top + 10;
    if ((l.PlotRect.Bottom - l.PlotRect.Top) % 2 != 0) ++l.PlotRect.Bottom;
    GraphDiagram.PixelTop = l.PlotRect.Top;
    GraphDiagram.PixelBottom = l.PlotRect.Bottom;
}

// LabelColumn holds the left, top, right and bottom of the y label strip. The strip reaches half a
// text height past the plot, so that the top and bottom labels, centred on its edges, fit inside
// it.
void GraphLabelColumn(PictureBox& box, GraphLayoutType& l) {
    selectFont(box, l.FontC);
    QStringList units;
    for (uint32_t id : kUnitTexts) units << LangGetString(id);
    int32_t* column = GraphDiagram.LabelColumn;
    column[0] = l.Area.Left + margin(l, 3, true);
    column[2] = column[0] + StrMaxTextWidth(QFontMetrics(box.font()), units, int(units.size()));
    const double th = box.textHeight();
    column[1] = rounded(GraphDiagram.PixelTop - th / 2);
    column[3] = rounded(GraphDiagram.PixelBottom + th / 2);
    l.PlotLeftStart = column[2] + margin(l, 5, true) + 1;
}

void GraphHorizontalLayout(GraphLayoutType& l) {
    l.PlotRect.Left = l.PlotLeftStart;
    l.PlotRect.Right = l.Area.Right - margin(l, 3, true) - 8 - margin(l, 16, true) - margin(l, 5, true) -
                       margin(l, 3, false);
    if (l.PlotRect.Right < l.PlotRect.Left + 10) l.PlotRect.Right = l.PlotRect.Left + 10;
    if ((l.PlotRect.Right - l.PlotRect.Left) % 2 != 0) ++l.PlotRect.Right;
    GraphDiagram.PixelLeft = l.PlotRect.Left;
    GraphDiagram.PixelRight = l.PlotRect.Right;
}

// The first loop shrinks the default font until the plot takes three quarters of the area's height
// and "dB" fits in it, or until the font cannot shrink. Both fonts then take the smaller size. The
// second loop lays out again until the plot takes a third of the width, ending when PbFitFontRec
// fails for both fonts.
void GraphFitFonts(PictureBox& box, GraphLayoutType& l) {
    PbSetDefaultFont(box);
    const double areaHeight = l.Area.Bottom - l.Area.Top, areaWidth = l.Area.Right - l.Area.Left;
    for (;;) {
        l.FontA = PbGetFontRec(box);
        GraphVerticalLayout(box, l);
        const int32_t plotHeight = l.PlotRect.Bottom - l.PlotRect.Top;
        const int32_t dbHeight = QFontMetrics(box.font()).boundingRect(LangGetString(txt::SymbolDb)).height();
        if (0.75 * areaHeight <= plotHeight && dbHeight <= plotHeight) break;
        if (!PbShrinkFont(box)) break;
    }
    GraphVerticalLayout(box, l);
    PbFitFontToLines(box, areaHeight, 10);
    l.FontC = PbGetFontRec(box);
    if (l.FontC.Size < l.FontA.Size) l.FontA = l.FontC;
    else l.FontC = l.FontA;
    for (;;) {
        GraphVerticalLayout(box, l);
        GraphLabelColumn(box, l);
        GraphHorizontalLayout(l);
        selectFont(box, l.FontA);
        if (0.33 * areaWidth <= l.PlotRect.Right - l.PlotRect.Left) break;
        if (PbFitFontRec(box, l.FontC)) l.FontA = l.FontC;
        else if (PbFitFontRec(box, l.FontA)) l.FontC = l.FontA;
        else break;
    }
}

// The scale maps the 0 to 200 figure onto one grid division, a tenth of the frame height less 2
// pixels. Example: a frame 458 high gives s = 0.219 and a pen round(1.752) = 2 wide.
void GraphEmblem(PictureBox& box, GraphLayoutType& l) {
    const PbRect& f = l.FrameRect;
    const double s = ((f.Bottom - f.Top) / 10.0 - 2) / 200;
    const int penWidth = rounded(std::max(8 * s, 1.0));
    QPainter p(&box.image());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(gdi::toQColor(l.FrameColour), penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    const double x0 = f.Left + 1, y0 = f.Top + 1;
    for (const auto& seg : kEmblem)
        p.drawLine(QPoint(rounded(x0 + s * seg[0]), rounded(y0 + s * seg[1])),
                   QPoint(rounded(x0 + s * seg[2]), rounded(y0 + s * seg[3])));
}

void GraphGridAndFrame(PictureBox& box, GraphLayoutType& l) {
    l.FrameRect = l.PlotRect;
    const PbRect& f = l.FrameRect;
    PbDrawFrame(box, f, l.BackColour, l.FrameColour, 0, QString());
    GraphEmblem(box, l);
    PictureBoxDc dc(box);
    gdi::HPEN pen = gdi::createPen(gdi::kPenSolid, 1, l.FrameColour);
    gdi::HGDIOBJ previous = gdi::selectObject(dc.get(), pen);
    const int32_t h = f.Bottom - f.Top, w = f.Right - f.Left;
    for (int32_t i = 1; i <= 9; ++i) {
        if (l.HorzGrid) {
            const int32_t y = rounded(f.Top + h / 2.0) + ((i - 5) * h) / 10;
            gdi::moveToEx(dc.get(), f.Left, y);
            gdi::lineTo(dc.get(), f.Right, y);
        }
        if (l.VertGrid) {
            const int32_t x = rounded(i * w / 10.0 + f.Left);
            gdi::moveToEx(dc.get(), x, f.Top);
            gdi::lineTo(dc.get(), x, f.Bottom);
        }
    }
    // The previous pen is selected back before the new one is deleted, so that the context never
    // holds a deleted pen.
    if (previous) gdi::selectObject(dc.get(), previous);
    gdi::deleteObject(pen);
}

// Returns without drawing when the Trazel binding or the painter is missing. The library reads
// GraphTraceSet and GraphDiagram, and the clip keeps traces outside the y range inside the frame.
void GraphTraces(PictureBox& box, GraphLayoutType& l) {
    const auto draw = LUMIVO_BIND(Trazel, SwpDrawTraces);
    if (!draw) return;
    PictureBoxDc dc(box);
    QPainter* p = gdi::painterOf(dc.get());
    if (!p) return;
    const PbRect& f = l.FrameRect;
    p->setClipRect(QRect(QPoint(f.Left, f.Top), QPoint(f.Right, f.Bottom)));
    draw(dc.get(), &GraphTraceSet, &GraphDiagram);
    p->setClipping(false);
}

int16_t GraphLabelExponent(double resolution) {
    // Half a step away from zero, then cut: 0.1 gives -1.
    const double e = std::log10(resolution);
    return int16_t(std::trunc(e >= 0 ? e + 0.5 : e - 0.5));
}

void GraphUnitLabel(PictureBox& box, GraphLayoutType& l) {
    const QString unit = LangGetString(txt::SymbolDb);
    const double t = box.textHeight();
    const int32_t w = box.textWidth(unit);
    const int32_t right = GraphDiagram.LabelColumn[2];
    const int32_t y = rounded(1.5 * t + l.Area.Top);
    const int32_t x = rounded(right - w);
    PbDrawLabel(box, PbRect{x, y, right, rounded(t + y)}, unit, x, l.BackColour, l.TextColour, l.FontA, false);
}

// Eleven labels, right-aligned on the strip and each centred on its grid line, run from YMax at
// the top down to YMin.
void GraphYLabels(PictureBox& box, GraphLayoutType& l) {
    const int32_t* c = GraphDiagram.LabelColumn;
    PbFillRect(box, PbRect{c[0], c[1], c[2], c[3]}, l.BackColour);
    box.foreColor = l.TextColour;
    selectFont(box, l.FontC);
    const double H = GraphDiagram.PixelBottom - GraphDiagram.PixelTop;
    const double th = box.textHeight();
    for (int i = 0; i <= 10; ++i) {
        const QString text = GraphYLabelText(i);
        PbTextOut(box, c[2] - box.textWidth(text), rounded(i * H / 10 + GraphDiagram.PixelTop - th / 2), text);
    }
    GraphUnitLabel(box, l);
}

// Label i is YMax less i tenths of the range, written with exponent -1: YMin -40 and YMax -10 give
// -10 for i = 0 and -25 for i = 5.
QString GraphYLabelText(int i) {
    const double yMin = GraphDiagram.YMin, yMax = GraphDiagram.YMax;
    QString unit;
    return StrValueScaled(yMax - (yMax - yMin) / 10 * i, GraphLabelExponent(0.1), 0, QString(), unit);
}

// The start legend shows the axis start rounded to whole hertz and the middle one is empty; the
// stop legend ends at the right edge of its third.
void GraphLegendTexts(GraphLayoutType&) {
    const QString hz = LangGetString(kUnitHz);
    GraphLegends[0] = {LangGetString(txt::LegendStartFrequency),
                       QString::number(std::nearbyint(GraphTraceSet.XFirst), 'f', 0), hz, 1, kLegendColour};
    GraphLegends[1] = {QString(), QString(), QString(), 1, kLegendColour};
    GraphLegends[2] = {LangGetString(txt::LegendStopFrequency),
                       QString::number(std::nearbyint(GraphStopFrequency), 'f', 0), hz, 2, kLegendColour};
}

// The legends sit two text heights above the area's bottom, each in a third of the area's width
// counted from x 0.
void GraphDrawLegends(PictureBox& box, GraphLayoutType& l) {
    const int32_t top = rounded(l.Area.Bottom - 2.0 * box.textHeight());
    const double third = (l.Area.Right - l.Area.Left) / 3.0;
    for (int k = 1; k <= 3; ++k) {
        const GraphLegend& g = GraphLegends[size_t(k - 1)];
        int32_t left = rounded(third * (k - 1));
        const QString text = GraphLegendText(k);
        if (g.Align == 2) left = rounded(third + left - box.textWidth(text));
        PbTextOutColor(box, left, top, text, g.Colour, false);
    }
}

// The colon is left out when the label or value is empty, so the empty middle legend becomes four
// spaces.
QString GraphLegendText(int k) {
    const GraphLegend& g = GraphLegends[size_t(std::clamp(k, 1, 3) - 1)];
    if (g.Label.isEmpty() || g.Value.isEmpty()) return " " + g.Label + " " + g.Value + " " + g.Unit + " ";
    return " " + g.Label + " : " + g.Value + " " + g.Unit + " ";
}

void GraphDraw(PictureBox& box, GraphLayoutType& l) {
    box.backColor = l.BackColour;
    box.clear();
    GraphFitFonts(box, l);
    PbFillRect(box, l.Area, l.BackColour);
    GraphGridAndFrame(box, l);
    GraphTraces(box, l);
    GraphYLabels(box, l);
    GraphLegendTexts(l);
    GraphDrawLegends(box, l);
}
