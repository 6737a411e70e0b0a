#include "screens/print_dialogs.h"

#include "gdi/printer.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"
#include "text_ids.h"
#include "shell/utilities.h"

#include <QAbstractPrintDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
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

// The desktop's page setup dialog opens on its printer's default paper, whatever paper the
// printer it is given has, and OK would then give that paper; it is set to the paper in
// force. The dialog keeps the orientation and the margins it was given. False when the
// dialog has no list of papers.
bool showPaperInForce(QDialog& dialog, const QPageSize& paper) {
    auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    if (!sizes) return false;
    // The entry of the paper itself, else one of its size (Letter before ANSI A).
    auto find = [&](auto&& same) {
        for (int k = 0; k < sizes->count(); ++k)
            if (const QVariant data = sizes->itemData(k); data.canConvert<QPageSize>() && same(data.value<QPageSize>()))
                return k;
        return -1;
    };
    int at = find([&](const QPageSize& s) { return s == paper || s.key() == paper.key(); });
    if (at < 0) at = find([&](const QPageSize& s) { return s.isEquivalentTo(paper); });
    if (at >= 0 && at != sizes->currentIndex()) sizes->setCurrentIndex(at);
    return true;
}

// The desktop's print dialog, confirmed, gives its printer that printer's default paper
// unless the user chose one in its printer properties, which open on the default paper too.
// The properties show the paper in force; where the user never opened them, the paper in
// force stays.
class PaperKept : public QObject {
public:
    PaperKept(QDialog& dialog, const QPageSize& paper) : paper_(paper) { dialog.installEventFilter(this); }
    bool propertiesShown() const { return shown_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The properties are a dialog of their own inside the print dialog, made when asked for.
        if (event->type() == QEvent::ChildPolished)
            if (auto* properties = qobject_cast<QDialog*>(static_cast<QChildEvent*>(event)->child()))
                shown_ = showPaperInForce(*properties, paper_) || shown_;
        return false;
    }

private:
    QPageSize paper_;
    bool shown_ = false;
};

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
    const QString name = printer.deviceName();
    const int16_t width = printer.paperWidth(), length = printer.paperLength();
    const QString key = printer.paperKey();
    const PaperKept kept(dialog, printer.device() ? printer.device()->pageLayout().pageSize() : QPageSize());
    if (!run(dialog)) return false;
    if (!kept.propertiesShown() && printer.deviceName() == name) printer.setPaperDimensions(width, length, key, 0);
    // The dialog has changed its printer in place, another printer chosen included.
    takeDown(printer, pd.hDevMode, pd.hDevNames);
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
    showPaperInForce(dialog, layout.pageSize());
    if (!run(dialog)) return false;
    QPageLayout chosen = device->pageLayout();
    chosen.setUnits(dialogUnit());
    psd.rtMargin = fromLayout(chosen.margins());
    takeDown(printer, psd.hDevMode, psd.hDevNames);
    return true;
}
