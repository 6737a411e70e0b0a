#pragma once
// The table graph's picture: a dark background, the framed plot with a ten-by-ten grid and
// an emblem in its top-left division, the traces drawn by Trazel clipped to the plot, eleven
// y labels with one decimal under the unit "dB", and the start and stop frequency at the
// bottom. Margins scale with the box against the size the viewer opened with; fonts shrink
// until the plot takes three quarters of the height and a third of the width.
#include "screens/picture_box.h"
#include "screens/picture_box_drawing.h"

#include <QString>

#include <array>
#include <cstdint>

struct GraphLayoutType {
    int16_t WindowIndex = 0;  // trace window record; its Width and Height scale the margins
    uint32_t BackColour = 0x180000;
    uint32_t TextColour = 0xF7F3F7;
    uint32_t FrameColour = 13552590;
    PbFontRec FontA;  // unit label and legends
    PbFontRec FontC;  // y labels
    uint8_t VertGrid = 1;
    uint8_t HorzGrid = 1;
    PbRect Area;
    int32_t PlotLeftStart = 0;
    PbRect FrameRect;
    PbRect PlotRect;
};

struct GraphLegend {
    QString Label, Value, Unit;
    int16_t Align = 1;  // 1 from the left edge of its third, 2 ending at its right edge
    uint32_t Colour = 0;
};

extern GraphLayoutType GraphLayout;
extern std::array<GraphLegend, 3> GraphLegends;
// The table's last frequency as the stop legend shows it.
extern double GraphStopFrequency;

void GraphDefaults(GraphLayoutType& layout, int16_t windowIndex);
void GraphDraw(PictureBox& box, GraphLayoutType& layout);
void GraphFitFonts(PictureBox& box, GraphLayoutType& layout);
void GraphVerticalLayout(PictureBox& box, GraphLayoutType& layout);
void GraphLabelColumn(PictureBox& box, GraphLayoutType& layout);
void GraphHorizontalLayout(GraphLayoutType& layout);
void GraphGridAndFrame(PictureBox& box, GraphLayoutType& layout);
void GraphEmblem(PictureBox& box, GraphLayoutType& layout);
void GraphTraces(PictureBox& box, GraphLayoutType& layout);
void GraphYLabels(PictureBox& box, GraphLayoutType& layout);
// Label i (0 at the top edge, 10 at the bottom edge) of the y axis.
QString GraphYLabelText(int i);
void GraphUnitLabel(PictureBox& box, GraphLayoutType& layout);
int16_t GraphLabelExponent(double resolution);
void GraphLegendTexts(GraphLayoutType& layout);
void GraphDrawLegends(PictureBox& box, GraphLayoutType& layout);
// The text written for legend k (1 to 3).
QString GraphLegendText(int k);
