// Printing ten 642 x 442 screen windows onto one page of a PDF file at the printer's
// resolution: the page layout of the ten pictures, their composition, the stretch onto
// the page with titles and frames, and the PDF written. And the print preview redrawing a
// page of the same ten pictures.
#include "app_bench_main.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <random>

#include "screens/preview_drawing.h"
#include "screens/print_pages.h"
#include "screens/printer_setup.h"
#include "screens/printing.h"
#include "screens/screen_drawing.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/test_seam.h"

namespace {

int16_t openWindow(const QImage& picture) {
    const WindowPosition position = WinMakePosition(kPositionNotSet, kPositionNotSet, 0, 0, picture.width(), picture.height());
    const int16_t index = ScWinGet(SubKindFetched, position);
    if (index == 0) return 0;
    MfScreen* form = WinForm(index);
    form->PbDefGraph.setPixelSize(picture.width(), picture.height());
    form->PbDefGraph.image() = picture;
    WinSetWindowState(0, index, false);
    WinPlace(index);
    WinDraw(index);
    QApplication::processEvents();
    return index;
}

// Ten screen windows in an MDI area of their own, closed again at the end.
struct TenWindows {
    QMdiArea area;
    WindowList windows{10};
    TenWindows() {
        area.resize(1600, 1200);
        area.show();
        WinSetMdiArea(&area);
        WinInitTable();
        seam::activate();
        std::mt19937 random(9);
        for (int k = 0; k < 10; ++k) {
            QImage screen(642, 442, QImage::Format_RGB32);
            for (int y = 0; y < 442; ++y)
                for (int x = 0; x < 642; ++x)
                    screen.setPixel(x, y, y < 60 ? qRgb(0, 0, 150) : (random() & 3) ? qRgb(206, 207, 206) : qRgb(x & 0xFF, y & 0xFF, k * 20));
            windows.push_back(openWindow(screen));
        }
    }
    ~TenWindows() {
        for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
            if (MfScreen* form = WinForm(i)) form->unload();
        WinInitTable();
        WinSetMdiArea(nullptr);
        seam::deactivate();
    }
};

void BM_PrintTenWindowsOnAPageToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    TenWindows ten;
    const WindowList& windows = ten.windows;
    // Ten screen-window slots on the sheet's page: two columns of five.
    PrnResetPages();
    const float m = PrnDefaultMargin(), w = (PrnPageSize(true) - 2 * m - 0.2f) / 2, h = (PrnPageSize(false) - 2 * m - 0.8f) / 5;
    for (int s = 0; s < kPicturesPerPage; ++s) {
        PictureLayoutType& slot = PrintPages[1].Layout[s];
        slot = PictureLayoutType{2, m + (s % 2) * (w + 0.2f), m + (s / 2) * (h + 0.2f), w, h, true, true, int16_t(s)};
    }
    PrintTitle = PrintBorder = true;
    const QString file = dir.filePath("page.pdf");
    for (auto _ : state) {
        QPdfWriter pdf(file);
        pdf.setResolution(PrnDpi(true));
        pdf.setPageSize(QPageSize(QSizeF(PrnPageSize(true), PrnPageSize(false)), QPageSize::Inch));
        pdf.setPageMargins(QMarginsF(PrnMinMargin(true), PrnMinMargin(false), PrnMinMargin(true), PrnMinMargin(false)),
                           QPageLayout::Inch);
        PrnSetOutputDevice(&pdf);
        WindowList list = windows, page;
        if (!PrnStartDoc()) state.SkipWithError("no PDF");
        PrnTakePageWindows(list, page);
        if (page[0] != 10) state.SkipWithError("the ten windows did not share a page");
        PrnPrintPageWindows(page, 1, 1, 1);
        PrnEndDoc();
        PrnSetOutputDevice(nullptr);
    }
    state.counters["dpi"] = PrnDpi(true);
    state.counters["pdf_kB"] = double(QFileInfo(file).size()) / 1024;
}
BENCHMARK(BM_PrintTenWindowsOnAPageToPdf)->Unit(benchmark::kMillisecond)->Iterations(10);

// The preview's page view of 620 x 880 pixels: the page cleared, its frame, the ten
// pictures composed and stretched into their grid places, their outlines and the handles.
void BM_PreviewRedrawPageOfTenPictures(benchmark::State& state) {
    TenWindows ten;
    for (PrintPageType& p : PrintPages) p = PrintPageType{};
    PrnResetPages();
    PrvSetViewSize(620, 880);
    PrintPageType& page = PrintPages[0];
    for (int16_t i = 0; i < kPicturesPerPage; ++i) {
        page.Pictures[i].WindowIndex = ten.windows[size_t(i + 1)];
        PrvAddPicture(i, 0);
    }
    PrvDefaultLayout(0);
    if (page.PictureCount != 10) state.SkipWithError("the ten pictures did not share a page");
    for (auto _ : state) PrvRedrawPage(0);
    for (PrintPageType& p : PrintPages) p = PrintPageType{};
}
BENCHMARK(BM_PreviewRedrawPageOfTenPictures)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
