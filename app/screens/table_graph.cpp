/*
 * Turns a frequency table into the trace set and diagram that the Trazel library draws, then shows
 * them in a modal viewer. DvConvertMultiTraceData takes a trace window record, resamples each
 * value column into gOut, and copies each column into a library sample block. It also sets the
 * axis ranges, which GraphInitDiagram copies into GraphDiagram. The viewer redraws through
 * GraphDraw on load and on every resize. On unload it frees the record and reactivates the window
 * that was active before.
 */
#include "screens/table_graph.h"

#include "screens/picture_box_drawing.h"
#include "screens/table_graph_drawing.h"
#include "screens/window_table.h"
#include "shell/library_bindings.h"
#include "shell/message_service.h"
#include "shell/shell_hooks.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/utilities.h"
#include "text_ids.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

SwpTraceSet GraphTraceSet{};
SwpDiagram GraphDiagram{};
// Set during conversion, then used and freed by the viewer; GraphLayout.WindowIndex names the same
// record, whose stored size scales the drawing's margins.
int16_t DvWindowIndex = 0;
int16_t DvSavedActive = 0;
QString DvTitle;

namespace {

constexpr int kSamples = kDvIntervals;  // positions 0 .. 629 are handed over
constexpr uint32_t kSeriesColours[3] = {0x0000FF, 0x10F3F7, 0x00FF00};
constexpr int kGraphHelpId = int(txt::WindowKindSweep);  // the trace windows' help topic, by their kind's name

// Positions of the resampling, one column per series.
std::array<std::array<double, kDvIntervals + 1>, 3> gOut{};

}  // namespace

// Each neighbouring pair of rows maps to its nearest grid positions k0 and k1, which get the
// straight line between the pair's values. Example: x0 = 100, x1 = 200 and n = 630 put a row at
// 150 Hz on k = 315. Positions no pair reaches keep their value, and fewer than two rows write
// nothing but still return true.
bool DvResample(double x0, double x1, std::span<const DvRow> rows, int series, int n, std::span<double> out) {
    const double span = x1 - x0;
    if (span == 0 || n < 1 || out.size() < size_t(n) + 1) return false;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const double y0 = rows[i].Y[size_t(series)], y1 = rows[i + 1].Y[size_t(series)];
        const double k0 = std::nearbyint((rows[i].X - x0) * n / span);
        const double k1 = std::nearbyint((rows[i + 1].X - x0) * n / span);
        // An equal pair writes y0 at its one position; a reversed pair writes nothing, since first
        // then exceeds last.
        const double slope = k1 > k0 ? (y1 - y0) / (k1 - k0) : 0;
        // Rows out of order (or beyond the ends) never write outside the positions.
        const double first = std::max(k0, 0.0), last = std::min(k1, double(n));
        for (double k = first; k <= last; ++k) out[size_t(k)] = y0 + (k - k0) * slope;
    }
    return true;
}

// A missing binding, a nonzero result or a zero handle frees whatever was allocated and clears the
// series; success sets InUse to 255, replacing the 1 the caller set.
void DvFillSeries(SwpYseries& series, std::span<const double> out) {
    GenElemsHandle block = 0;
    const auto alloc = LUMIVO_BIND(Fennick, GenElemsAllocDbl);
    const auto copy = LUMIVO_BIND(Fennick, GenVbStrToGlobal);
    // 630 doubles, 5040 bytes; position 630 of out is never copied.
    const int32_t bytes = int32_t(kSamples * sizeof(double));
    if (!alloc || !copy || alloc(&block, kSamples, 0) != 0 || block == 0 ||
        copy(block, 0, out.data(), bytes) != 0) {
        GnlGlobalFree(block);
        series.Samples = 0;
        series.SampleCount = 0;
        series.InUse = 0;
        return;
    }
    series.Samples = block;
    series.SampleCount = kSamples;
    series.InUse = 255;
}

void GraphFreeSeries(SwpYseries& series) {
    GnlGlobalFree(series.Samples);
    series.SampleCount = 0;
    series.InUse = 0;
}

void GraphFreeTraceSet() {
    // A negative count frees nothing, and at most four series are visited.
    for (int s = 0; s < std::clamp<int>(GraphTraceSet.SeriesCount, 0, 4); ++s) GraphFreeSeries(GraphTraceSet.Series[s]);
    GraphTraceSet.SeriesCount = 0;
}

void GraphInitDiagram(SwpDiagram& d) {
    const SwpTraceSet& t = GraphTraceSet;
    d.YStep = d.YStep2 = t.YPerDivision;
    d.YMin = d.YMin2 = t.YBottom;
    d.YMax = d.YMax2 = t.YTop;
    d.XLogLow = t.XStep;
    d.XStart = t.XFirst;
    d.XStop = t.XLast;
    d.LogX = 0;
    d.Reserved2 = 0;
}

// The active window is saved before allocating so that dlgUnload can restore it; an invalid index
// is returned as is, for the caller to check.
int16_t DvGetPreviewWinId() {
    DvSavedActive = WinActiveIndex();
    const WindowPosition position = WinDefaultPosition(WindowSweep);
    MsgForgetAnswer();
    const int16_t index = WinAllocate(WindowSweep, SubKindTrace);
    if (WinIsValidIndex(index)) {
        WinCreate(index, WindowSweep, SubKindTrace, position);
        GraphDefaults(GraphLayout, index);
    }
    return index;
}

bool DvConvertMultiTraceData(DvTable& table) {
    if (table.Count < 1) return false;
    if (!LibCheckLoad(QString::fromLatin1(libs::fileOf(libs::Library::Trazel)))) return false;
    DvWindowIndex = DvGetPreviewWinId();
    if (!WinIsValidIndex(DvWindowIndex)) return false;
    DvTitle = table.Name;
    Windows[size_t(DvWindowIndex)].ViewDescr = false;

    const int count = std::min<int>(table.Count, DvTable::kMaxRows);
    // A SeriesCount of 0 or below still plots the first column.
    const int seriesCount = std::clamp<int>(table.SeriesCount, 1, 3);
    const std::span<const DvRow> rows(table.Rows.data(), size_t(count));
    const double xFirst = rows.front().X, xLast = rows.back().X;
    // The y range covers positions 0 to 629 of every plotted series, the same positions that are
    // handed to the library.
    double min = rows.front().Y[0], max = min;
    for (int s = 0; s < seriesCount; ++s) {
        std::array<double, kDvIntervals + 1>& out = gOut[size_t(s)];
        out.fill(0);
        // A table without an x span (one row) shows a flat trace at its first value.
        if (!DvResample(xFirst, xLast, rows, s, kDvIntervals, out)) out.fill(rows.front().Y[size_t(s)]);
        for (int k = 0; k < kSamples; ++k) {
            min = std::min(min, out[size_t(k)]);
            max = std::max(max, out[size_t(k)]);
        }
    }
    SwpTraceSet& t = GraphTraceSet;
    for (int s = 0; s < 3; ++s) {
        SwpYseries& series = t.Series[s];
        if (s >= seriesCount) {
            series.InUse = 0;
            continue;
        }
        series.SampleCount = kSamples;
        series.Tag = table.Tag;
        series.StoredUnit = table.YUnit;
        series.ConversionParameter = GnlRoundUpTo(max, 1.0);
        series.DisplayUnit = table.YUnit;
        series.Reserved2 = 1.0;
        series.Reserved3 = 100.0;
        series.Reserved4 = 0;
        series.InUse = 1;
        series.Colour = kSeriesColours[s];
        DvFillSeries(series, gOut[size_t(s)]);
    }
    t.SeriesCount = int16_t(seriesCount);
    t.YPerDivision = 0.1;
    t.YBottom = min;
    // step is at least 0.1, so the axis spans at least 1 even for a flat table.
    double step = GnlRoundUpTo((max - min) / 10, 0.1);
    if (step < 0.1) step = 0.1;
    t.YTop = t.YBottom + 10 * step;
    t.XFirst = xFirst;
    // The axis of a table without a span gets one hertz, so that its flat trace shows.
    t.XLast = xLast > xFirst ? xLast : xFirst + 1;
    t.XStep = (t.XLast - t.XFirst) / 631;
    // The table's own last frequency, not the widened axis end, so a one-row table's stop legend
    // shows its real value.
    GraphStopFrequency = xLast;
    GraphInitDiagram(GraphDiagram);
    return true;
}

// The previous busy state is restored rather than cleared, and the viewer opens only if the
// conversion succeeded.
bool DvShowTableAsTrace(DvTable& table) {
    const bool busy = StatusSetBusy(true);
    MouseUpdate();
    if (DvConvertMultiTraceData(table)) {
        FmDatasetViewer viewer(ShellOwnerWindow());
        DlgShow(&viewer);
    }
    StatusSetBusy(busy);
    MouseUpdate();
    return true;
}

FmDatasetViewer::FmDatasetViewer(QWidget* parent) : StackedDialog(parent) {
    setObjectName(QStringLiteral("FmDatasetViewer"));
    PbGraph = new PictureBoxView(this);
    PbGraph->setObjectName(QStringLiteral("PbGraph"));
    resize(kClientWidth, kClientHeight);
}

void FmDatasetViewer::placeAndDraw() {
    PbGraph->place(0, 0, std::max(width(), 1), std::max(height(), 1));
    GraphLayout.Area = PbClientRect(PbGraph->box());
    GraphDraw(PbGraph->box(), GraphLayout);
    PbGraph->update();
}

// The record gets the opening size before drawing because the margins scale against it, so at this
// size they take their full pixel values.
void FmDatasetViewer::dlgLoad() {
    resize(kClientWidth, kClientHeight);
    if (WinIsUsed(DvWindowIndex)) {
        Windows[size_t(DvWindowIndex)].Width = width();
        Windows[size_t(DvWindowIndex)].Height = height();
    }
    placeAndDraw();
    setWindowTitle(DvTitle);
    setProperty("helpContextId", kGraphHelpId);
    PbGraph->setAccessibleName(DvTitle);  // screen readers read the graph by its table's name
}

void FmDatasetViewer::resizeEvent(QResizeEvent* event) {
    StackedDialog::resizeEvent(event);
    placeAndDraw();
}

void FmDatasetViewer::dlgUnload() {
    WinFreeRecord(DvWindowIndex);
    WinSetActiveIndex(DvSavedActive);
}
