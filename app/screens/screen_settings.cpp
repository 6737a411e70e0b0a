#include "screens/screen_services.h"
#include "shell/settings_file.h"

#include <vector>

PrintSettingsType PrintSettings;
ScreenSettingsType ScreenSettings;

namespace {

const QString kPrint = QStringLiteral("Print");
const QString kScreen = QStringLiteral("Screen");

// The keys of [Print] in the file's order; a missing key reads as the record's default.
std::vector<IniField> printFields() {
    PrintSettingsType& s = PrintSettings;
    static const PrintSettingsType d;
    std::vector<IniField> fields = {
        {QStringLiteral("Preview Width"), &s.PreviewWidth, d.PreviewWidth},
        {QStringLiteral("Preview Height"), &s.PreviewHeight, d.PreviewHeight},
        {QStringLiteral("Preview Maximized"), &s.PreviewMaximized, d.PreviewMaximized},
        {QStringLiteral("Page Bottom"), &s.PageBottom, d.PageBottom},
        {QStringLiteral("Page Top"), &s.PageTop, d.PageTop},
        {QStringLiteral("Page Right"), &s.PageRight, d.PageRight},
        {QStringLiteral("Page Left"), &s.PageLeft, d.PageLeft},
        {QStringLiteral("Border"), &s.Border, d.Border},
        {QStringLiteral("Title"), &s.Title, d.Title},
    };
    for (int j = 0; j < 10; ++j) {
        PrintPictureSlot& p = s.Pict[j];
        const PrintPictureSlot& pd = d.Pict[j];
        const QString pict = QStringLiteral("Pict") + QString::number(j);
        fields.insert(fields.end(), {
                                        {pict + QStringLiteral("Title"), &p.Title, pd.Title},
                                        {pict + QStringLiteral("Border"), &p.Border, pd.Border},
                                        {pict + QStringLiteral("Left"), &p.Left, pd.Left, IniField::FormLeft},
                                        {pict + QStringLiteral("Top"), &p.Top, pd.Top},
                                        {pict + QStringLiteral("Width"), &p.Width, pd.Width},
                                        {pict + QStringLiteral("Height"), &p.Height, pd.Height},
                                        {pict + QStringLiteral("Type"), &p.Type, pd.Type},
                                        {pict + QStringLiteral("Order"), &p.Order, pd.Order},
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

void PrnLoadSettings(const QString& file) { IniReadFields(file, kPrint, printFields()); }
void PrnSaveSettings(const QString& file) { IniWriteFields(file, kPrint, printFields()); }
void ScLoadSettings(const QString& file) { IniReadFields(file, kScreen, screenFields()); }
void ScSaveSettings(const QString& file) { IniWriteFields(file, kScreen, screenFields()); }
