// The table graph: resampling, the packed trace set and diagram judged with Python's struct
// module, the drawn graph judged with PIL, and the modal viewer with its window record.
#include "screens/table_graph.h"
#include "screens/table_graph_drawing.h"
#include "screens/window_table.h"
#include "screens_test_support.h"
#include "sim_process.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "shell/library_bindings.h"
#include "test_paths.h"
#include "accessible_walk.h"
#include "entry_spies.h"

#include <QTest>
#include <dynlib/dynlib.h>
#include <help/help.h>
#include "shell/help.h"

namespace {

// Both rows carry values in their first two slots only, matching SeriesCount 2, and the rows lie
// at 100e6 and 200e6. Later tests lower Count to 1 or 0 instead of building new tables.
DvTable twoRowTable() {
    DvTable t;
    t.Name = "K-Factor Editor";
    t.Tag = 10;
    t.YUnit = 25;
    t.Flag = 1;
    t.Count = 2;
    t.SeriesCount = 2;
    t.Rows[0] = {100e6, {10, 20, 0}};
    t.Rows[1] = {200e6, {30, -10, 0}};
    return t;
}

class TableGraph : public scrtest::ScreensTest {
protected:
    // The responder is cleared and any viewer window record still held is freed before the base
    // teardown, so a failed test does not leave the record claimed for the next one.
    void TearDown() override {
        seam::setDialogResponder({});
        if (WinIsUsed(DvWindowIndex)) WinFreeRecord(DvWindowIndex);
        scrtest::ScreensTest::TearDown();
    }
};

TEST(TableGraphLabels, ExponentOfTheResolution) {
    EXPECT_EQ(GraphLabelExponent(0.1), -1);
    EXPECT_EQ(GraphLabelExponent(1), 0);
    EXPECT_EQ(GraphLabelExponent(100), 2);
    EXPECT_EQ(GraphLabelExponent(0.01), -2);
}

TEST(TableGraphResample, StaysInsideItsPositionsWhateverTheRows) {
    std::array<double, kDvIntervals + 1> out{};
    std::array<double, kDvIntervals + 8> guarded{};
    // Rows out of order and beyond the ends write nothing outside positions 0 .. 630.
    const DvRow rows[] = {{300, {5}}, {100, {1}}, {400, {9}}, {-50, {3}}, {200, {2}}};
    guarded.fill(-7);
    // The span starts at offset 4 and holds kDvIntervals + 1 values. Slots 0 to 3 and the last
    // three slots of guarded keep -7 unless something writes outside the span.
    ASSERT_TRUE(DvResample(100, 200, rows, 0, kDvIntervals, std::span<double>(guarded.data() + 4, kDvIntervals + 1)));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(guarded[size_t(i)], -7) << i;
    for (size_t i = kDvIntervals + 5; i < guarded.size(); ++i) EXPECT_EQ(guarded[i], -7) << i;

    // Zero span: nothing written.
    out.fill(4);
    // When the first and last positions are equal, the call returns false. out keeps its fill of
    // 4, which shows that nothing was written.
    EXPECT_FALSE(DvResample(100, 100, std::span<const DvRow>(rows, 1), 0, kDvIntervals, out));
    EXPECT_EQ(out[0], 4);

    // Rows at 100, 100.0001 and 200 MHz: the second row's value wins position 0.
    const DvRow close[] = {{100e6, {1}}, {100.0001e6, {2}}, {200e6, {3}}};
    // With kDvIntervals positions between 100e6 and 200e6, out[0] lies at the first position,
    // out[630] at the last, and out[315] at the midpoint.
    ASSERT_TRUE(DvResample(100e6, 200e6, close, 0, kDvIntervals, out));
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[630], 3);
    EXPECT_NEAR(out[315], 2.5, 1e-12);
}

TEST_F(TableGraph, TraceSetDiagramAndPictureJudgedFromOutside) {
    DvTable table = twoRowTable();
    ASSERT_TRUE(DvConvertMultiTraceData(table));
    ASSERT_TRUE(WinIsUsed(DvWindowIndex));
    EXPECT_EQ(WinKind(DvWindowIndex), WindowSweep);
    EXPECT_EQ(WinSubKind(DvWindowIndex), SubKindTrace);
    // The record and the box are both given the viewer's client size, so the drawing and the
    // layout match what the dialog shows.
    Windows[size_t(DvWindowIndex)].Width = FmDatasetViewer::kClientWidth;
    Windows[size_t(DvWindowIndex)].Height = FmDatasetViewer::kClientHeight;
    PictureBox box;
    box.setPixelSize(FmDatasetViewer::kClientWidth, FmDatasetViewer::kClientHeight);
    GraphLayout.Area = PbClientRect(box);
    GraphDraw(box, GraphLayout);

    QTemporaryDir dir;
    // The judge script reads the bytes in this order: the trace set, then the diagram, then each
    // series' samples. Changing the order or either struct's layout means changing the script too.
    QByteArray dump(reinterpret_cast<const char*>(&GraphTraceSet), sizeof GraphTraceSet);
    dump.append(reinterpret_cast<const char*>(&GraphDiagram), sizeof GraphDiagram);
    for (int s = 0; s < 2; ++s) {
        GenElemsHandle h = GraphTraceSet.Series[s].Samples;
        const void* p = LUMIVO_BIND(Fennick, GenElemsLock)(&h);
        ASSERT_NE(p, nullptr);
        // Each copy is 5040 bytes, which is 630 doubles of 8 bytes. The handle stays locked only
        // while its block is copied.
        dump.append(static_cast<const char*>(p), 5040);
        LUMIVO_BIND(Fennick, GenElemsUnlock)(&h);
    }
    QFile bin(dir.filePath("dump.bin"));
    ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
    bin.write(dump);
    bin.close();
    QJsonArray labels, legends;
    // Eleven Y labels, indices 0 through 10, and legends 1 through 3 are written to the JSON file
    // for the script to compare with the picture.
    for (int i = 0; i <= 10; ++i) labels.append(GraphYLabelText(i));
    for (int k = 1; k <= 3; ++k) legends.append(GraphLegendText(k));
    const PbRect& r = GraphLayout.PlotRect;
    QFile json(dir.filePath("texts.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(QJsonObject{{"labels", labels},
                                         {"legends", legends},
                                         {"plot", QJsonArray{r.Left, r.Top, r.Right, r.Bottom}},
                                         {"width", box.width()}})
                   .toJson());
    json.close();
    ASSERT_TRUE(box.image().save(dir.filePath("graph.png")));
    const QString script = testpaths::testScript(QStringLiteral("screens/table_graph_judge.py"));
    QString errors;
    // Running under -c puts "-c" in sys.argv[0]. Dropping it makes the script path argv[0] and
    // leaves the three file paths as its arguments, and the script then runs as __main__.
    const QByteArray verdict =
        simproc::runPython(QStringLiteral("import runpy,sys; sys.argv=sys.argv[1:]; runpy.run_path(sys.argv[0], run_name='__main__')"),
                           {script, dir.filePath("dump.bin"), dir.filePath("texts.json"), dir.filePath("graph.png")}, &errors);
    // The script's trimmed output must be exactly "ok". Anything else is printed along with
    // stderr.
    EXPECT_EQ(verdict.trimmed(), QByteArray("ok")) << verdict.toStdString() << errors.toStdString();
}

TEST_F(TableGraph, OneRowShowsAFlatTraceAndAnEmptyTableNothing) {
    DvTable table = twoRowTable();
    // With one row, each series is flat at that row's value: 10 for series 0 and 20 for series 1.
    table.Count = 1;
    ASSERT_TRUE(DvConvertMultiTraceData(table));
    GenElemsHandle h = GraphTraceSet.Series[0].Samples;
    for (int k : {0, 300, 629}) EXPECT_EQ(LUMIVO_BIND(Fennick, GenElemsDblGet)(&h, k), 10) << k;
    EXPECT_EQ(GraphTraceSet.YBottom, 10);
    EXPECT_NEAR(GraphTraceSet.YTop, 20, 1e-9);  // both series, flat at 10 and 20: ten steps of 1
    // The X range stays non-empty even though a single row gives only one frequency.
    EXPECT_GT(GraphTraceSet.XLast, GraphTraceSet.XFirst);
    // Freeing the window record also empties the trace set, leaving a series count of 0 and a null
    // sample handle.
    WinFreeRecord(DvWindowIndex);
    EXPECT_EQ(GraphTraceSet.SeriesCount, 0);
    EXPECT_EQ(GraphTraceSet.Series[0].Samples, 0u);

    table.Count = 0;
    // Counting kind-0 records before and after shows that the failed conversion claims no record.
    const int16_t used = WinCountKind(0);
    EXPECT_FALSE(DvConvertMultiTraceData(table));
    EXPECT_EQ(WinCountKind(0), used);
}

TEST_F(TableGraph, ViewerShowsTheTableAndClosingRestoresTheActiveWindow) {
    const int16_t screen = openWindow(scrtest::testPicture(64, 48));
    ASSERT_NE(screen, 0);
    WinSetActiveIndex(screen);
    bool shown = false;
    // The responder runs while DvShowTableAsTrace has the dialog up, so these checks see the live
    // record and trace set. DlgUnload then ends the dialog.
    seam::setDialogResponder([&](QDialog* d) {
        auto* v = qobject_cast<FmDatasetViewer*>(d);
        ASSERT_NE(v, nullptr);
        shown = true;
        EXPECT_EQ(v->windowTitle(), "Table A");
        EXPECT_EQ(v->PbGraph->box().width(), FmDatasetViewer::kClientWidth);
        EXPECT_EQ(Windows[size_t(DvWindowIndex)].Width, FmDatasetViewer::kClientWidth);
        EXPECT_EQ(WinCountKind(WindowSweep), 1);
        EXPECT_EQ(GraphTraceSet.SeriesCount, 2);
        // After the resize, the graph box takes the dialog's new width, and the plot area still
        // keeps at least 10 pixels.
        v->resize(400, 300);
        EXPECT_EQ(v->PbGraph->box().width(), 400);
        EXPECT_GE(GraphLayout.PlotRect.Right - GraphLayout.PlotRect.Left, 10);
        DlgUnload(v, 0);
    });
    DvTable table = twoRowTable();
    table.Name = "Table A";
    EXPECT_TRUE(DvShowTableAsTrace(table));
    EXPECT_TRUE(shown);
    // Once the call returns, the sweep record and trace set are released and the screen window
    // active before it is active again.
    EXPECT_EQ(WinCountKind(WindowSweep), 0);
    EXPECT_EQ(GraphTraceSet.SeriesCount, 0);
    EXPECT_EQ(WinActiveIndex(), screen);
}

// The graph is read by the table's name, and F1 on it opens the graph's own help page.
TEST_F(TableGraph, ScreenReadersAndF1FindTheGraph) {
    // HelpSpy records the help requests made while the dialog is up.
    HelpSpy help;
    bool shown = false;
    seam::setDialogResponder([&](QDialog* d) {
        auto* v = qobject_cast<FmDatasetViewer*>(d);
        ASSERT_NE(v, nullptr);
        shown = true;
        const auto unnamed = a11y::unnamedControls(v, true);  // the graph alone, read by its name below
        EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
        EXPECT_EQ(a11y::nameOf(v->PbGraph).toStdString(), "Table A");
        v->PbGraph->setFocus();
        // F1 goes to whichever widget has focus, or to the dialog if none does.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : v, Qt::Key_F1);
        DlgUnload(v, 0);
    });
    DvTable table = twoRowTable();
    table.Name = "Table A";
    EXPECT_TRUE(DvShowTableAsTrace(table));
    EXPECT_TRUE(shown);
    ASSERT_NE(help.shown, 0) << "F1 asks for a topic";
    EXPECT_TRUE(help.shownPage().contains("graph")) << help.shown;
}

}  // namespace
