#include "screens/printer_setup.h"

#include "gdi/printer.h"
#include "screens/print_dialogs.h"
#include "screens/print_pages.h"
#include "shell/entry_points.h"
#include "shell/message_service.h"
#include "shell/settings_file.h"
#include "shell/shell_hooks.h"
#include "shell/status_bar.h"
#include "shell/utilities.h"
#include "text_ids.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kFilledFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                                   DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_FORMNAME;
constexpr uint32_t kPaperDimensions = DM_PAPERLENGTH | DM_PAPERWIDTH;

QByteArray ansiBytes(const QString& s) { return QByteArray::fromStdString(GnlToAnsi(s)); }

// A text field of the block up to its first zero character.
template <size_t N>
QString fieldText(const char (&field)[N]) {
    const char* end = static_cast<const char*>(std::memchr(field, 0, N));
    return GnlFromAnsi(std::string_view(field, end ? size_t(end - field) : N));
}

// Copies a fixed-size record into a block; a block that cannot be locked stays unchanged.
template <class Record>
void toBlock(const Record& record, GlobalBlock& block) {
    if (block.size() < qsizetype(sizeof(Record))) return;
    std::memcpy(block.data(), &record, sizeof(Record));
}

GlobalBlock zeroBlock(size_t bytes) { return GlobalBlock(qsizetype(bytes), '\0'); }

QWidget* mainWindow() { return MainWindowSide().window(); }

// The printer's key of the block's paper; empty where the block names none.
QString formKey(const DevModeType& dm) { return dm.dmFields & DM_FORMNAME ? fieldText(dm.dmFormName) : QString(); }

// What the user is told of a paper that the printer refused, and of the paper it keeps.
// `named` is the name of the refused paper on the printer it came from, which the printer
// that refused it may not know.
QString paperRefusedText(const gdi::Printer& printer, const DevModeType& dm, const QString& named) {
    // A paper by the name the print system gives people, and its size; one of the user's own
    // size, whose key the toolkit made of its size ("Custom.5x5mm"), by its size alone.
    auto inWords = [](const QString& key, const QString& name, int16_t width, int16_t length) {
        const QString mm =
            QStringLiteral("%1 x %2 mm").arg(QString::number(width / 10.0), QString::number(length / 10.0));
        if (key.isEmpty() || key.startsWith(QLatin1String("Custom."))) return mm;
        return QStringLiteral("%1 (%2)").arg(name.isEmpty() ? key : name, mm);
    };
    QString paper = QStringLiteral("of code ") + QString::number(dm.dmPaperSize);
    if ((dm.dmFields & kPaperDimensions) == kPaperDimensions) {
        const QString key = formKey(dm);
        const QString name = printer.paperName(key);
        paper = inWords(key, name.isEmpty() ? named : name, dm.dmPaperWidth, dm.dmPaperLength);
    }
    const QString kept = printer.paperKey();
    // One pass: a name holding "%1" stays as it is.
    return QStringLiteral("The printer %1 cannot take the paper %2.\n\nIt keeps the paper %3.")
        .arg(printer.deviceName(), paper,
             inWords(kept, printer.paperName(kept), printer.paperWidth(), printer.paperLength()));
}

// PrnApplyDevMode, the refused paper named as on the printer it came from.
void applyDevMode(const DevModeType& dm, const QString& named) {
    // Other refused values are skipped; paper other than the one chosen would print unseen.
    gdi::Printer& printer = gdi::Printer::current();
    if (PrnApplyDevModeTo(printer, dm) & DM_PAPERSIZE) MsgShowError(0, paperRefusedText(printer, dm, named));
}

}  // namespace

void PrnDevModeOf(const gdi::Printer& printer, DevModeType& dm) {
    dm = DevModeType{};
    const QByteArray name = ansiBytes(printer.deviceName()).left(32).leftJustified(32, ' ');
    std::memcpy(dm.dmDeviceName, name.constData(), 32);
    dm.dmSize = sizeof(DevModeType);
    dm.dmFields = kFilledFields;
    dm.dmOrientation = printer.orientation();
    dm.dmPaperSize = printer.paperSize();
    dm.dmPaperWidth = printer.paperWidth();
    dm.dmPaperLength = printer.paperLength();
    // A size the block cannot hold goes by its code alone.
    if (dm.dmPaperWidth == 0 || dm.dmPaperLength == 0) dm.dmFields &= ~kPaperDimensions;
    const QByteArray form = ansiBytes(printer.paperKey()).left(sizeof(dm.dmFormName) - 1);
    std::memcpy(dm.dmFormName, form.constData(), size_t(form.size()));
    dm.dmDefaultSource = printer.paperBin();
    dm.dmDuplex = printer.duplex();
    dm.dmColor = printer.colorMode();
    dm.dmCopies = printer.copies();
    dm.dmPrintQuality = printer.printQuality();
}

void PrnMakeDevNames(const QString& driver, const QString& device, const QString& port, DevNamesType& dn) {
    dn = DevNamesType{};
    const QByteArray driverText = ansiBytes(driver), deviceText = ansiBytes(device), portText = ansiBytes(port);
    const int header = offsetof(DevNamesType, Names);
    const int last = int(sizeof(DevNamesType)) - 1;
    // The offsets count from the start of the block and stay within it even for long names.
    dn.wDriverOffset = uint16_t(header);
    dn.wDeviceOffset = uint16_t(std::min<qsizetype>(header + driverText.size() + 1, last));
    dn.wOutputOffset = uint16_t(std::min<qsizetype>(dn.wDeviceOffset + deviceText.size() + 1, last));
    dn.wDefault = 0;
    QByteArray text = driverText + '\0' + deviceText + '\0' + portText + '\0';
    text = text.left(sizeof(dn.Names)).leftJustified(sizeof(dn.Names), ' ');
    std::memcpy(dn.Names, text.constData(), sizeof(dn.Names));
}

void PrnDevNamesOf(const gdi::Printer& printer, DevNamesType& dn) {
    PrnMakeDevNames(printer.driverName(), printer.deviceName(), printer.port(), dn);
}

uint32_t PrnApplyDevModeTo(gdi::Printer& printer, const DevModeType& dm) {
    uint32_t refused = 0;
    auto apply = [&](uint32_t field, bool taken) {
        if (!taken) refused |= field;
    };
    // The order of the print dialogs: copies first, print quality last.
    if (dm.dmFields & DM_COPIES) apply(DM_COPIES, printer.setCopies(dm.dmCopies));
    if (dm.dmFields & DM_ORIENTATION) apply(DM_ORIENTATION, printer.setOrientation(dm.dmOrientation));
    // The paper by its size where the block gives it: most papers have no code of their own.
    if ((dm.dmFields & kPaperDimensions) == kPaperDimensions)
        apply(DM_PAPERSIZE, printer.setPaperDimensions(dm.dmPaperWidth, dm.dmPaperLength,
                                                       dm.dmFields & DM_FORMNAME ? fieldText(dm.dmFormName) : QString(),
                                                       dm.dmFields & DM_PAPERSIZE ? dm.dmPaperSize : int16_t(0)));
    else if (dm.dmFields & DM_PAPERSIZE)
        apply(DM_PAPERSIZE, printer.setPaperSize(dm.dmPaperSize));
    if (dm.dmFields & DM_DEFAULTSOURCE) apply(DM_DEFAULTSOURCE, printer.setPaperBin(dm.dmDefaultSource));
    if (dm.dmFields & DM_COLOR) apply(DM_COLOR, printer.setColorMode(dm.dmColor));
    if (dm.dmFields & DM_DUPLEX) apply(DM_DUPLEX, printer.setDuplex(dm.dmDuplex));
    if (dm.dmFields & DM_PRINTQUALITY) apply(DM_PRINTQUALITY, printer.setPrintQuality(dm.dmPrintQuality));
    return refused;
}

QString PrnDevModeName(const DevModeType& dm) { return fieldText(dm.dmDeviceName); }

void PrnDevModeFromPrinter(DevModeType& dm) { PrnDevModeOf(gdi::Printer::current(), dm); }

void PrnDevNamesFromPrinter(DevNamesType& dn) { PrnDevNamesOf(gdi::Printer::current(), dn); }

void PrnDevModeToGlobal(const DevModeType& dm, GlobalBlock& block) { toBlock(dm, block); }

void PrnDevModeFromGlobal(const GlobalBlock& block, DevModeType& dm) {
    // Driver-private bytes after the published fields are not kept.
    if (block.size() < qsizetype(sizeof(DevModeType))) return;
    std::memcpy(&dm, block.constData(), sizeof(DevModeType));
}

void PrnDevNamesToGlobal(const DevNamesType& dn, GlobalBlock& block) { toBlock(dn, block); }

void PrnSelectPrinter(const DevModeType& dm) {
    gdi::Printer& printer = gdi::Printer::current();
    const QString chosen = PrnDevModeName(dm);
    const QString wanted = chosen.toUpper();
    if (wanted == printer.deviceName()) return;
    const QStringList installed = gdi::Printer::installed();
    // The printer of exactly the chosen name; only without one a name differing in case.
    if (installed.contains(chosen)) {
        printer.select(chosen);
        return;
    }
    for (const QString& name : installed)
        if (name.toUpper() == wanted) printer.select(name);
}

void PrnApplyDevMode(const DevModeType& dm) { applyDevMode(dm, QString()); }

namespace {

// The current printer in new blocks for a dialog.
void describePrinter(PrinterDialogBlocks& record) {
    DevModeType dm;
    DevNamesType dn;
    PrnDevModeFromPrinter(dm);
    record.hDevMode = zeroBlock(sizeof(DevModeType));
    PrnDevModeToGlobal(dm, record.hDevMode);
    PrnDevNamesFromPrinter(dn);
    record.hDevNames = zeroBlock(sizeof(DevNamesType));
    PrnDevNamesToGlobal(dn, record.hDevNames);
}

// The printer and settings the user confirmed become the current printer's.
void applyChoice(const PrinterDialogBlocks& record) {
    DevModeType dm;
    PrnDevModeFromGlobal(record.hDevMode, dm);
    // The paper came from the printer in force, or from the one chosen in the dialog.
    const QString named = gdi::Printer::current().paperName(formKey(dm));
    PrnSelectPrinter(dm);
    applyDevMode(dm, named);
}

}  // namespace

void PrnPrinterDialog() {
    PrintDlgRecord pd;
    describePrinter(pd);
    pd.hwndOwner = mainWindow();
    pd.Flags = PD_PRINTSETUP | PD_NOPAGENUMS | PD_NOSELECTION | PD_NONETWORKBUTTON;
    if (PrintDlgA(pd)) applyChoice(pd);
}

void PrnPrintSetup() {
    PrnPrinterDialog();
    PrnResetPages();
    StatusReady();
}

void PpPageSetup(bool ownerIsPreview) {
    // The system's own dialog refused to open without a printer; ours would offer one that
    // does not exist.
    if (!PrnCheckDefaultPrinter()) return;
    PageSetupDlgRecord psd;
    describePrinter(psd);
    psd.hwndOwner = ownerIsPreview ? ShellOwnerWindow() : mainWindow();
    psd.Flags = PSD_MINMARGINS | PSD_MARGINS;
    PrintPageType& page = PrintPages[0];
    psd.rtMargin = {PpMarginToDialog(page.MarginLeft), PpMarginToDialog(page.MarginTop),
                    PpMarginToDialog(page.MarginRight), PpMarginToDialog(page.MarginBottom)};
    const int32_t minH = PpMarginToDialog(PrnMinMargin(true));
    const int32_t minV = PpMarginToDialog(PrnMinMargin(false));
    psd.rtMinMargin = {minH, minV, minH, minV};
    if (PageSetupDlgA(psd)) {
        applyChoice(psd);
        page.MarginLeft = PpMarginFromDialog(psd.rtMargin.left);
        page.MarginTop = PpMarginFromDialog(psd.rtMargin.top);
        page.MarginRight = PpMarginFromDialog(psd.rtMargin.right);
        page.MarginBottom = PpMarginFromDialog(psd.rtMargin.bottom);
        PrnResetPages();
    }
}

int32_t PpMarginToDialog(float inches) {
    const double units = GnlIsMetric() ? double(inches) * 25.4 * 100.0 : double(inches) * 1000.0;
    return int32_t(std::nearbyint(std::clamp(units, -2147483648.0, 2147483647.0)));
}

float PpMarginFromDialog(int32_t units) {
    return GnlIsMetric() ? float(double(units) / 25.4 / 100.0) : float(double(units) / 1000.0);
}

bool PrnCheckDefaultPrinter() {
    if (IniGetDefaultPrinter().isEmpty()) {
        MsgShow(txt::MsgNoDefaultPrinter);
        return false;
    }
    if (!gdi::Printer::current().hasDc()) {
        MsgShow(txt::MsgPrinterNotOpened);
        return false;
    }
    return true;
}

int32_t PrnDpi(bool horizontal) {
    const int dpi = gdi::Printer::current().deviceCaps(horizontal ? gdi::kLogPixelsX : gdi::kLogPixelsY);
    return dpi > 0 ? dpi : 150;
}

float PrnPageSize(bool horizontal) {
    const int dots = gdi::Printer::current().deviceCaps(horizontal ? gdi::kPhysicalWidth : gdi::kPhysicalHeight);
    const float size = float(dots) / float(PrnDpi(horizontal));
    return size > 0 ? size : PrnDefaultPageSize(horizontal);
}

float PrnDefaultPageSize(bool horizontal) { return horizontal ? 8.25f : 11.7f; }

float PrnMinMargin(bool horizontal) {
    const gdi::Printer& printer = gdi::Printer::current();
    if (!printer.hasDc()) return 1.0f;
    const float printable = float(printer.deviceCaps(horizontal ? gdi::kHorzSize : gdi::kVertSize)) / 25.4f;
    return std::max(0.0f, (PrnPageSize(horizontal) - printable) / 2);
}

float PrnDefaultMargin() {
    return std::min(std::max(PrnMinMargin(true), 0.1f * PrnPageSize(true)),
                    std::max(PrnMinMargin(false), 0.1f * PrnPageSize(false)));
}
