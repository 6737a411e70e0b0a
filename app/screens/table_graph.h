#pragma once
// The table graph: a frequency table plotted as traces in the modal viewer FmDatasetViewer.
// Every value column is resampled onto the trace library's grid of 631 positions between
// the first and the last frequency; positions 0 to 629 become one series of 630 samples in
// the one trace set GraphTraceSet, the axis ranges go into GraphDiagram, and Trazel draws
// the traces inside the graph of table_graph_drawing.h. While the viewer is open the graph
// holds one trace-window record (kind 1, sub-kind 1) of the screen window table.
#include "screens/picture_box.h"
#include "shell/dialog_stack.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>

#include <trazel.h>

struct DvRow {
    double X = 0;                      // frequency in Hz
    std::array<double, 3> Y{};        // Y(s) used for s < SeriesCount
};

// A table handed to the graph; rows 0 .. Count - 1 in ascending order of X.
struct DvTable {
    static constexpr int kMaxRows = 1000;
    QString Name;          // the viewer's title
    uint8_t Tag = 0;
    uint8_t YUnit = 0;     // level unit code of the values
    uint8_t Flag = 0;
    int16_t Count = 0;
    int16_t SeriesCount = 0;  // 1 to 3
    std::array<DvRow, kMaxRows> Rows{};
};

inline constexpr int kDvIntervals = 630;  // positions 0 .. 630

extern SwpTraceSet GraphTraceSet;
extern SwpDiagram GraphDiagram;
extern int16_t DvWindowIndex;
extern int16_t DvSavedActive;
extern QString DvTitle;

// Plots the table in the modal viewer; returns after it closed. Always true.
bool DvShowTableAsTrace(DvTable& table);
// Fills the trace set and the diagram and makes the trace window record; true when the
// graph can be shown.
bool DvConvertMultiTraceData(DvTable& table);
// Linear interpolation of the rows onto positions 0 .. n of out (at least n + 1 values);
// positions outside 0 .. n are never written. False, out unchanged, for a zero x span.
bool DvResample(double x0, double x1, std::span<const DvRow> rows, int series, int n, std::span<double> out);
// Copies positions 0 .. 629 into a new sample block of the series; a block that cannot be
// made leaves the series empty and unused, so that nothing is drawn from it.
void DvFillSeries(SwpYseries& series, std::span<const double> out);
// The trace window record with the graph's defaults; 0 when none could be made.
int16_t DvGetPreviewWinId();
void GraphInitDiagram(SwpDiagram& diagram);
void GraphFreeTraceSet();
void GraphFreeSeries(SwpYseries& series);

class FmDatasetViewer : public StackedDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 792, kClientHeight = 560;
    explicit FmDatasetViewer(QWidget* parent = nullptr);
    void dlgLoad() override;
    void dlgUnload() override;
    PictureBoxView* PbGraph;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAndDraw();
};
