#include "screens/screen_services.h"
#include "shell/settings_file.h"

PrintSettingsType PrintSettings;
ScreenSettingsType ScreenSettings;

namespace {
const QString kPrint = QStringLiteral("Print");
const QString kScreen = QStringLiteral("Screen");
QString pict(int j, const char* key) { return QStringLiteral("Pict") + QString::number(j) + QLatin1String(key); }
}  // namespace

void PrnLoadSettings(const QString& file) {
    PrintSettingsType& s = PrintSettings;
    s.PreviewWidth = IniReadSingle(file, kPrint, QStringLiteral("Preview Width"), 0);
    s.PreviewHeight = IniReadSingle(file, kPrint, QStringLiteral("Preview Height"), 0);
    s.PreviewMaximized = IniReadBool(file, kPrint, QStringLiteral("Preview Maximized"), false);
    s.PageBottom = IniReadSingle(file, kPrint, QStringLiteral("Page Bottom"), 0);
    s.PageTop = IniReadSingle(file, kPrint, QStringLiteral("Page Top"), 0);
    s.PageRight = IniReadSingle(file, kPrint, QStringLiteral("Page Right"), 0);
    s.PageLeft = IniReadSingle(file, kPrint, QStringLiteral("Page Left"), 0);
    s.Border = IniReadBool(file, kPrint, QStringLiteral("Border"), true);
    s.Title = IniReadBool(file, kPrint, QStringLiteral("Title"), true);
    for (int j = 0; j < 10; ++j) {
        PrintPictureSlot& p = s.Pict[j];
        p.Title = IniReadBool(file, kPrint, pict(j, "Title"), true);
        p.Border = IniReadBool(file, kPrint, pict(j, "Border"), true);
        IniReadFormPosition(file, kPrint, pict(j, ""), p.Left, p.Top, p.Width, p.Height);
        p.Type = IniReadLong(file, kPrint, pict(j, "Type"), 0);
        p.Order = IniReadLong(file, kPrint, pict(j, "Order"), 0);
    }
}

void PrnSaveSettings(const QString& file) {
    const PrintSettingsType& s = PrintSettings;
    IniWriteSingle(file, kPrint, QStringLiteral("Preview Width"), s.PreviewWidth);
    IniWriteSingle(file, kPrint, QStringLiteral("Preview Height"), s.PreviewHeight);
    IniWriteBool(file, kPrint, QStringLiteral("Preview Maximized"), s.PreviewMaximized);
    IniWriteSingle(file, kPrint, QStringLiteral("Page Bottom"), s.PageBottom);
    IniWriteSingle(file, kPrint, QStringLiteral("Page Top"), s.PageTop);
    IniWriteSingle(file, kPrint, QStringLiteral("Page Right"), s.PageRight);
    IniWriteSingle(file, kPrint, QStringLiteral("Page Left"), s.PageLeft);
    IniWriteBool(file, kPrint, QStringLiteral("Border"), s.Border);
    IniWriteBool(file, kPrint, QStringLiteral("Title"), s.Title);
    for (int j = 0; j < 10; ++j) {
        const PrintPictureSlot& p = s.Pict[j];
        IniWriteBool(file, kPrint, pict(j, "Title"), p.Title);
        IniWriteBool(file, kPrint, pict(j, "Border"), p.Border);
        IniWriteFormPosition(file, kPrint, pict(j, ""), p.Left, p.Top, p.Width, p.Height);
        IniWriteLong(file, kPrint, pict(j, "Type"), p.Type);
        IniWriteLong(file, kPrint, pict(j, "Order"), p.Order);
    }
}

void ScLoadSettings(const QString& file) {
    ScreenSettingsType& s = ScreenSettings;
    s.ViewDescr = IniReadByte(file, kScreen, QStringLiteral("ViewDescr"), 0);
    s.ColBg = IniReadColor(file, kScreen, QStringLiteral("ColBg"), 0xFFFFFF);
    s.ColFg = IniReadColor(file, kScreen, QStringLiteral("ColFg"), 0);
    s.ColMg = IniReadColor(file, kScreen, QStringLiteral("ColMg"), 0xFFFFFF);
    s.ColTx = IniReadColor(file, kScreen, QStringLiteral("ColTx"), 0);
    s.PalNr = IniReadInteger(file, kScreen, QStringLiteral("PalNr"), 0);
}

void ScSaveSettings(const QString& file) {
    const ScreenSettingsType& s = ScreenSettings;
    IniWriteByte(file, kScreen, QStringLiteral("ViewDescr"), s.ViewDescr);
    IniWriteLong(file, kScreen, QStringLiteral("ColBg"), s.ColBg);
    IniWriteLong(file, kScreen, QStringLiteral("ColFg"), s.ColFg);
    IniWriteLong(file, kScreen, QStringLiteral("ColMg"), s.ColMg);
    IniWriteLong(file, kScreen, QStringLiteral("ColTx"), s.ColTx);
    IniWriteInteger(file, kScreen, QStringLiteral("PalNr"), s.PalNr);
}
