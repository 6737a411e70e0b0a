// Palettes judged from outside: the black-and-white rendering by PIL, the [Screen] keys by
// configparser.
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include "screens/palettes.h"
#include "screens_test_support.h"
#include "shell/test_seam.h"
#include "sim_process.h"
#include "text_ids.h"

namespace {

using scrtest::ScreensTest;
using scrtest::testPicture;

// Opens a window on a test picture, switches it to the black-and-white palette, and saves both the
// colour original and the result for the Python check below.
TEST_F(ScreensTest, BlackAndWhitePaletteGivesTheInvertedGreyOfEveryPixel) {
    QTemporaryDir dir;
    const QImage picture = testPicture(200, 120);
    const int16_t index = openWindow(picture);
    ASSERT_TRUE(picture.save(dir.filePath("colour.png")));
    // With the last argument set, the choice also becomes the palette of windows opened later, as
    // the second window at the end of this test expects.
    ScSetPalette(PaletteBlackWhite, index, true);
    ASSERT_TRUE(WinForm(index)->PbGraph->box().image().save(dir.filePath("bw.png")));
    EXPECT_EQ(ScBackColour(index), 0xFFFFFF) << "white panes";
    EXPECT_EQ(WinForm(index)->backColour, QColor(Qt::white));

    QString errors;
    // The script counts pixels that differ from 255 minus the rounded luma of the original. For
    // example, pure green gives 255 - round(0.587 * 255) = 255 - 150 = 105.
    const QByteArray out = simproc::runPython(QStringLiteral(R"(
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB"); b = Image.open(sys.argv[2]).convert("RGB")
bad = 0
for (r, g, bl), got in zip(a.getdata(), b.getdata()):
    v = 255 - round(0.299 * r + 0.587 * g + 0.114 * bl)
    bad += got != (v, v, v)
print(bad)
)"),
                                              {dir.filePath("colour.png"), dir.filePath("bw.png")}, &errors);
    // Zero means every pixel matched; anything the script wrote to stderr is shown when it fails.
    EXPECT_EQ(out.trimmed(), "0") << errors.toStdString();

    const int16_t next = openWindow(picture);
    EXPECT_EQ(ScSlot(next)->PalNr, PaletteBlackWhite) << "the default follows the choice";
}

TEST_F(ScreensTest, PaletteDialogAppliesAtOnceAndCancelBringsTheOpeningPaletteBack) {
    const int16_t index = openWindow(testPicture(80, 60));
    WinSetActive(index);
    std::vector<bool> seenBlackWhite;
    // Runs inside the modal dialog that ColorOptions opens. It expects two options with colour
    // checked, clicks the other one, records whether the palette and preview took effect before
    // closing, then presses Cancel.
    seam::setDialogResponder([&](QDialog* dialog) {
        const auto options = dialog->findChildren<QRadioButton*>();
        ASSERT_EQ(options.size(), 2);
        EXPECT_TRUE(options[0]->isChecked());
        options[1]->click();
        seenBlackWhite.push_back(ScSlot(index)->PalNr == PaletteBlackWhite && PreviewBlackWhite);
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "Cancel") b->click();
    });
    ColorOptions();
    EXPECT_EQ(seenBlackWhite, std::vector<bool>{true}) << "applied while the dialog was open";
    // Cancel restores the palette the dialog opened with, and the picture matches PbDefGraph
    // again, but the PreviewBlackWhite flag keeps the last click.
    EXPECT_EQ(ScSlot(index)->PalNr, PaletteColour);
    EXPECT_TRUE(PreviewBlackWhite) << "the preview keeps the last click";
    EXPECT_EQ(WinForm(index)->PbGraph->box().image(), WinForm(index)->PbDefGraph.image()) << "in colour again";
    // The responder captures index and seenBlackWhite by reference, so it must be cleared before
    // they go out of scope.
    seam::setDialogResponder({});
}

TEST_F(ScreensTest, ScreenKeysReadBackWithConfigparserBeforeAndAfterADrawing) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Lumivo.ini");
    // The script uses optionxform = str to keep key case and turns interpolation off. It reads the
    // file as cp1252 and prints the [Screen] keys in file order.
    const char* judge = R"(
import configparser, sys
p = configparser.ConfigParser(interpolation=None)
p.optionxform = str
p.read(sys.argv[1], encoding="cp1252")
print(" ".join(k + "=" + v for k, v in p["Screen"].items()))
)";
    ScSaveSettings(file);
    EXPECT_EQ(simproc::runPython(judge, {file}).trimmed(), "ViewDescr=0 ColBg=16777215 ColFg=0 ColMg=16777215 ColTx=0 PalNr=0");
    openWindow(testPicture(40, 30));
    ScSaveSettings(file);
    // Once a window is open, the saved ColBg no longer matches the default of 16777215 (0xFFFFFF).
    EXPECT_EQ(simproc::runPython(judge, {file}).trimmed(), "ViewDescr=0 ColBg=13553614 ColFg=0 ColMg=16777215 ColTx=0 PalNr=0");

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is written by hand with CRLF line ends. 16777216 is one past 0xFFFFFF, so ColBg
    // falls back to its default, while ColTx and PalNr are taken as written.
    f.write("[Screen]\r\nColBg=16777216\r\nColTx=255\r\nPalNr=1\r\n");
    f.close();
    ScLoadSettings(file);
    EXPECT_EQ(ScreenSettings.ColBg, 0xFFFFFF) << "above 0xFFFFFF: the default";
    EXPECT_EQ(ScreenSettings.ColTx, 255);
    EXPECT_EQ(ScreenSettings.PalNr, 1);
}

}  // namespace
