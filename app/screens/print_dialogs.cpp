#include "screens/print_dialogs.h"

#include "gdi/printer.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"
#include "text_ids.h"
#include "shell/utilities.h"

#include <QAbstractButton>
#include <QAbstractPrintDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHash>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The printer the blocks describe: the installed printer of the DEVNAMES device name
// (the default printer when none has it) with the DEVMODE's settings.
void setUp(gdi::Printer& printer, const GlobalBlock& devMode, const GlobalBlock& devNames) {
    if (devNames.size() >= qsizetype(sizeof(DevNamesType))) {
        DevNamesType dn;
        std::memcpy(&dn, devNames.constData(), sizeof dn);
        const int at = dn.wDeviceOffset - int(offsetof(DevNamesType, Names));
        if (at >= 0 && at < int(sizeof dn.Names)) {
            const char* name = dn.Names + at;
            printer.select(QString::fromLatin1(name, qsizetype(strnlen(name, sizeof dn.Names - size_t(at)))));
        }
    }
    DevModeType dm;
    PrnDevModeFromGlobal(devMode, dm);
    PrnApplyDevModeTo(printer, dm);
}

// Writes the dialog's printer back; the device name ends at a zero character, as a
// driver writes it.
void takeDown(const gdi::Printer& printer, GlobalBlock& devMode, GlobalBlock& devNames) {
    DevModeType dm;
    PrnDevModeOf(printer, dm);
    const QByteArray name = printer.deviceName().toLatin1().left(31);
    std::memset(dm.dmDeviceName, 0, sizeof dm.dmDeviceName);
    std::memcpy(dm.dmDeviceName, name.constData(), size_t(name.size()));
    PrnDevModeToGlobal(dm, devMode);
    DevNamesType dn;
    PrnDevNamesOf(printer, dn);
    PrnDevNamesToGlobal(dn, devNames);
}

bool run(QDialog& dialog) {
    if (seam::active()) {
        QPointer<QDialog> guard(&dialog);
        QTimer::singleShot(1, &dialog, [guard] {
            if (guard) seam::dialogShown(guard.data());
        });
    }
    return dialog.exec() == QDialog::Accepted;
}

// The dialog's units: hundredths of a millimetre or thousandths of an inch.
QPageLayout::Unit dialogUnit() { return GnlIsMetric() ? QPageLayout::Millimeter : QPageLayout::Inch; }
double unitsPerDialogUnit() { return GnlIsMetric() ? 100.0 : 1000.0; }

QMarginsF toLayout(const DialogRect& r) {
    const double k = unitsPerDialogUnit();
    return QMarginsF(r.left / k, r.top / k, r.right / k, r.bottom / k);
}

DialogRect fromLayout(const QMarginsF& m) {
    const double k = unitsPerDialogUnit();
    auto units = [k](double v) { return int32_t(std::lround(v * k)); };
    return {units(m.left()), units(m.top()), units(m.right()), units(m.bottom())};
}

// A paper's size as a page setup dialog shows it: in the unit it shows, turned as it shows.
QSizeF shownSize(const QDialog& dialog, const QPageSize& paper) {
    QPageLayout::Unit unit = QPageLayout::Millimeter;
    if (const auto* units = dialog.findChild<QComboBox*>(QStringLiteral("unitCombo")))
        unit = units->currentData().value<QPageLayout::Unit>();
    QSizeF size = paper.size(QPageSize::Unit(unit));
    if (const auto* landscape = dialog.findChild<QAbstractButton*>(QStringLiteral("landscape")); landscape && landscape->isChecked())
        size.transpose();
    return size;
}

// The dialog is on Custom at the size of `paper`, as near as its boxes show it: a custom
// paper left as it was, which the dialog itself would give back rounded to its boxes.
bool showsCustomPaper(const QDialog& dialog, const QPageSize& paper) {
    const auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    const auto* width = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
    const auto* height = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
    if (!sizes || !width || !height || sizes->currentIndex() < 0 || sizes->currentData().canConvert<QPageSize>())
        return false;
    const QSizeF size = shownSize(dialog, paper);
    auto shows = [](const QDoubleSpinBox* box, double value) {
        return std::abs(box->value() - value) <= 0.5 * std::pow(10.0, -box->decimals()) + 1e-9;
    };
    return shows(width, size.width()) && shows(height, size.height());
}

// The desktop's page setup dialogs (Page Setup, and the printer properties of the print
// dialog) open on their printer's default paper, whatever paper the printer they are given
// has, and OK would then give that paper. They are set to the paper in force: its entry of
// the list of papers, else Custom at its size. The entries of papers that the print system
// gives another size than the toolkit offer the print system's, and every entry shows the
// name the print system gives people (the toolkit shows the key where a printer's
// description names none). False where the printer cannot take the paper in force: the
// dialog stays on the printer's default paper, which the user sees.
bool showPaperInForce(QDialog& dialog, const gdi::Printer& printer, const QPageSize& paper) {
    auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    if (!sizes) return true;
    int custom = -1;
    QList<int> resized;
    for (int k = 0; k < sizes->count(); ++k) {
        const QVariant data = sizes->itemData(k);
        if (!data.canConvert<QPageSize>()) {
            custom = k;  // the entry of a size of the user's own
            continue;
        }
        const QPageSize listed = data.value<QPageSize>();
        if (const QString name = printer.paperName(listed.key()); !name.isEmpty()) sizes->setItemText(k, name);
        if (const QPageSize own = printer.ownPaper(listed); own != listed) {
            sizes->setItemData(k, QVariant::fromValue(own));
            resized << k;
        }
    }
    // The entry of the paper itself, else one of its size (Letter before ANSI A).
    auto find = [&](auto&& same) {
        for (int k = 0; k < sizes->count(); ++k)
            if (const QVariant data = sizes->itemData(k); data.canConvert<QPageSize>() && same(data.value<QPageSize>()))
                return k;
        return -1;
    };
    int at = find([&](const QPageSize& s) { return s == paper || s.key() == paper.key(); });
    if (at < 0) at = find([&](const QPageSize& s) { return s.isEquivalentTo(paper); });
    // A paper the printer takes only as a size of its own shows as Custom.
    if (at < 0 && printer.takesSizeOfItsOwn(paper.size(QPageSize::Millimeter))) at = custom;
    if (at < 0) return false;
    // The dialog takes an entry's paper only as it is chosen: the entry shown whose paper has
    // just changed is chosen afresh, by way of Custom, which keeps the size shown.
    if (at == sizes->currentIndex() && resized.contains(at) && custom >= 0) sizes->setCurrentIndex(custom);
    sizes->setCurrentIndex(at);
    auto* width = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
    auto* height = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
    if (at != custom || !width || !height) return true;
    const QSizeF size = shownSize(dialog, paper);
    width->setValue(size.width());
    height->setValue(size.height());
    return true;
}

// The paper the user confirmed in the printer properties of the print dialog, if any: the
// properties are a dialog of their own inside the print dialog, made when asked for and
// dropped when cancelled or when another printer is chosen. They show the paper in force.
class PaperKept : public QObject {
public:
    PaperKept(QPrintDialog& dialog, const QPageSize& paper) : dialog_(dialog), paper_(paper) {
        dialog.installEventFilter(this);
    }
    // The properties the user confirmed; null where the user confirmed none.
    const QDialog* confirmed() const {
        for (const QDialog* properties : dialog_.findChildren<QDialog*>())
            if (properties->result() == QDialog::Accepted) return properties;
        return nullptr;
    }
    // The user chose the paper that the properties show: they showed the paper in force,
    // or the user chose another entry than the printer's default paper that they showed
    // for a paper the printer cannot take.
    bool paperChosen(const QDialog& properties) const {
        const auto shown = defaultShown_.constFind(&properties);
        if (shown == defaultShown_.cend()) return true;
        const auto* sizes = properties.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
        return sizes && sizes->currentIndex() != *shown;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildPolished)
            if (auto* properties = qobject_cast<QDialog*>(static_cast<QChildEvent*>(event)->child())) {
                // The papers of the printer chosen in the dialog.
                gdi::Printer chosen;
                chosen.select(dialog_.printer()->printerName());
                defaultShown_.remove(properties);
                if (!showPaperInForce(*properties, chosen, paper_))
                    if (const auto* sizes = properties->findChild<QComboBox*>(QStringLiteral("pageSizeCombo")))
                        defaultShown_.insert(properties, sizes->currentIndex());
            }
        return false;
    }

private:
    QPrintDialog& dialog_;
    QPageSize paper_;
    // The properties that could not show the paper in force, and the entry they showed.
    QHash<const QDialog*, int> defaultShown_;
};

// The paper chosen in a page setup dialog, taken by the dialog's printer as the user chose
// it: the printer holds a paper of that size, maybe another one of the same size, and a custom
// paper left as it was rounded to the dialog's boxes.
void takeChosenPaper(const QDialog& dialog, gdi::Printer& printer, const QPageSize& inForce) {
    if (showsCustomPaper(dialog, inForce)) {
        printer.setPaper(inForce);
        return;
    }
    const auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    if (sizes && sizes->currentData().canConvert<QPageSize>()) printer.setPaper(sizes->currentData().value<QPageSize>());
}

// The paper of the block `from`, and its turn where `turn` is set, replace those of `to`.
void keepPaper(const GlobalBlock& from, GlobalBlock& to, bool turn) {
    DevModeType given, out;
    PrnDevModeFromGlobal(from, given);
    PrnDevModeFromGlobal(to, out);
    const uint32_t kept = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME | (turn ? uint32_t(DM_ORIENTATION) : 0u);
    out.dmFields = (out.dmFields & ~kept) | (given.dmFields & kept);
    if (turn) out.dmOrientation = given.dmOrientation;
    out.dmPaperSize = given.dmPaperSize;
    out.dmPaperLength = given.dmPaperLength;
    out.dmPaperWidth = given.dmPaperWidth;
    std::memcpy(out.dmFormName, given.dmFormName, sizeof out.dmFormName);
    PrnDevModeToGlobal(out, to);
}

}  // namespace

bool PrintDlgA(PrintDlgRecord& pd) {
    gdi::Printer printer;
    setUp(printer, pd.hDevMode, pd.hDevNames);
    QPrinter fallback;
    QPrintDialog dialog(printer.device() ? printer.device() : &fallback, pd.hwndOwner);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
    if (!(pd.Flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
    if (!(pd.Flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    if (pd.Flags & PD_PRINTSETUP) {
        // In its setup role the dialog confirms the printer settings and prints nothing: it
        // carries the command's name and an OK button, not "Print".
        QString title = LangGetString(txt::MenuFilePrintSetup);
        title.remove(QLatin1Char('&'));
        while (title.endsWith(QLatin1Char('.'))) title.chop(1);
        dialog.setWindowTitle(title);
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(LangGetString(txt::CaptionOk));
    }
    const GlobalBlock given = pd.hDevMode;
    const QPageSize paper = printer.paper();
    const PaperKept kept(dialog, paper);
    if (!run(dialog)) return false;
    // The dialog has changed its printer in place, another printer chosen included.
    printer.deviceChanged();
    const QDialog* properties = kept.confirmed();
    const bool chosen = properties && kept.paperChosen(*properties);
    if (chosen) takeChosenPaper(*properties, printer, paper);
    takeDown(printer, pd.hDevMode, pd.hDevNames);
    // The dialog gives its printer's default paper where the user chose none, properties
    // confirmed as they showed it included. The paper in force stays, on another printer
    // too: applying the block takes it there or says why not. A turn chosen in the
    // properties stands.
    if (!chosen) keepPaper(given, pd.hDevMode, !properties);
    return true;
}

bool PageSetupDlgA(PageSetupDlgRecord& psd) {
    gdi::Printer printer;
    setUp(printer, psd.hDevMode, psd.hDevNames);
    QPrinter* device = printer.device();
    if (!device) return false;
    QPageLayout layout = device->pageLayout();
    layout.setUnits(dialogUnit());
    if (psd.Flags & PSD_MARGINS) {
        QMarginsF margins = toLayout(psd.rtMargin);
        if (psd.Flags & PSD_MINMARGINS) {
            const QMarginsF least = toLayout(psd.rtMinMargin);
            margins = QMarginsF(std::max(margins.left(), least.left()), std::max(margins.top(), least.top()),
                                std::max(margins.right(), least.right()), std::max(margins.bottom(), least.bottom()));
        }
        // The paper's own limits: a margin it cannot take is brought to the nearest it can.
        const QMarginsF low = layout.minimumMargins(), high = layout.maximumMargins();
        layout.setMargins(QMarginsF(std::clamp(margins.left(), low.left(), high.left()),
                                    std::clamp(margins.top(), low.top(), high.top()),
                                    std::clamp(margins.right(), low.right(), high.right()),
                                    std::clamp(margins.bottom(), low.bottom(), high.bottom())));
    }
    device->setPageLayout(layout);
    QPageSetupDialog dialog(device, psd.hwndOwner);
    const QPageSize paper = printer.paper();
    showPaperInForce(dialog, printer, paper);
    if (!run(dialog)) return false;
    QPageLayout chosen = device->pageLayout();
    chosen.setUnits(dialogUnit());
    psd.rtMargin = fromLayout(chosen.margins());
    takeChosenPaper(dialog, printer, paper);
    takeDown(printer, psd.hDevMode, psd.hDevNames);
    return true;
}
