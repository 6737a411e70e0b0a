#include "screens/print_pages.h"
#include "screens/screen_services.h"
#include "shell/settings_file.h"

#include <vector>

float PreviewWidth = 0, PreviewHeight = 0;
bool PreviewMaximized = false;
ScreenSettingsType ScreenSettings;

namespace {

const QString kPrint = QStringLiteral("Print");
const QString kScreenSection = QStringLiteral("Screen");

// The keys of [Print] in the file's order, tied to the margins and layout slots of page 0:
// Page Setup's margins and the first page's arrangement, whichever page the preview was left
// on; a missing key reads as the default.
std::vector<IniField> printFields() {
    PrintPageType& page = PrintPages[0];
    static const PictureLayoutType d;
    std::vector<IniField> fields = {
        {QStringLiteral("Preview Width"), &PreviewWidth, 0.0f},
        {QStringLiteral("Preview Height"), &PreviewHeight, 0.0f},
        {QStringLiteral("Preview Maximized"), &PreviewMaximized, false},
        {QStringLiteral("Page Bottom"), &page.MarginBottom, 0.0f},
        {QStringLiteral("Page Top"), &page.MarginTop, 0.0f},
        {QStringLiteral("Page Right"), &page.MarginRight, 0.0f},
        {QStringLiteral("Page Left"), &page.MarginLeft, 0.0f},
        {QStringLiteral("Title"), &PrintTitle, false},
        {QStringLiteral("Border"), &PrintBorder, true},
    };
    for (int j = 0; j < kPicturesPerPage; ++j) {
        PictureLayoutType& slot = page.Layout[j];
        const QString pict = QStringLiteral("Pict") + QString::number(j);
        fields.insert(fields.end(), {
                                        {pict + QStringLiteral("Title"), &slot.Title, d.Title},
                                        {pict + QStringLiteral("Border"), &slot.Border, d.Border},
                                        {pict + QStringLiteral("Left"), &slot.Left, d.Left, IniField::FormLeft},
                                        {pict + QStringLiteral("Top"), &slot.Top, d.Top},
                                        {pict + QStringLiteral("Width"), &slot.Width, d.Width},
                                        {pict + QStringLiteral("Height"), &slot.Height, d.Height},
                                        {pict + QStringLiteral("Type"), &slot.Type, d.Type},
                                        {pict + QStringLiteral("Order"), &slot.Order, d.Order},
                                    });
    }
    return fields;
}

std::vector<IniField> screenFields() {
    ScreenSettingsType& s = ScreenSettings;
    static const ScreenSettingsType d;
    return {
        {QStringLiteral("ViewDescr"), &s.ViewDescr, d.ViewDescr},
        {QStringLiteral("ColBg"), &s.ColBg, d.ColBg, IniField::Color},
        {QStringLiteral("ColFg"), &s.ColFg, d.ColFg, IniField::Color},
        {QStringLiteral("ColMg"), &s.ColMg, d.ColMg, IniField::Color},
        {QStringLiteral("ColTx"), &s.ColTx, d.ColTx, IniField::Color},
        {QStringLiteral("PalNr"), &s.PalNr, d.PalNr},
    };
}

}  // namespace

void PrnLoadSettings(const QString& file) {
    IniReadFields(file, kPrint, printFields());
    // A slot's kind is matched against window kinds and its order joins a 256-wide code of
    // the slot: values outside those ranges count as not set.
    for (PictureLayoutType& slot : PrintPages[0].Layout) {
        if (slot.Type < WindowFree || slot.Type > WindowScreen) slot.Type = WindowFree;
        if (slot.Order < 0 || slot.Order > 255) slot.Order = 0;
    }
    PrnResetPages();
}

void PrnSaveSettings(const QString& file) { IniWriteFields(file, kPrint, printFields()); }
void ScLoadSettings(const QString& file) { IniReadFields(file, kScreenSection, screenFields()); }
void ScSaveSettings(const QString& file) { IniWriteFields(file, kScreenSection, screenFields()); }
