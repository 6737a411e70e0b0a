#include "gdi/printer.h"

#include <QFile>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include <dlfcn.h>

namespace gdi {
namespace {

// Paper bins in the driver interface's codes, in the order of QPrinter::PaperSource.
constexpr int16_t kBins[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};

// 0 for a length that tenths of a millimetre in 16 bits cannot hold.
int16_t tenthsOfMm(double mm) {
    const long tenths = std::lround(mm * 10);
    return tenths > 0 && tenths <= 32767 ? int16_t(tenths) : int16_t(0);
}

// A paper's size in tenths of a millimetre, as it is defined (not turned).
QSize sizeOf(const QPageSize& paper) {
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    return {tenthsOfMm(mm.width()), tenthsOfMm(mm.height())};
}

// Sizes defined in points meet their tenths of a millimetre within a tenth.
bool hasSize(const QPageSize& paper, int16_t width, int16_t length) {
    const QSize size = sizeOf(paper);
    return std::abs(size.width() - width) <= 1 && std::abs(size.height() - length) <= 1;
}

// The libcups the toolkit loaded for its print support, or null.
void* loadedCups() { return ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD); }

// What the printer's description (its PPD file; none for a printer without one) says of its
// paper keys: their sizes in points, and the names it gives people where it gives any.
struct Description {
    QHash<QString, QSizeF> sizes;
    QHash<QString, QString> names;
};

Description printSystemDescription(const QString& name) {
    Description description;
    void* cups = loadedCups();
    if (!cups) return description;
    using GetPpd = const char* (*)(const char*);
    const auto getPpd = reinterpret_cast<GetPpd>(::dlsym(cups, "cupsGetPPD"));
    // A copy of the file that the caller removes.
    if (const char* path = getPpd ? getPpd(name.toLocal8Bit().constData()) : nullptr) {
        QFile ppd(QFile::decodeName(path));
        if (ppd.open(QIODevice::ReadOnly)) {
            static const QRegularExpression dimension(
                QStringLiteral(R"(^\*PaperDimension\s+([^/:\s]+)[^:\n]*:\s*"\s*([0-9.]+)\s+([0-9.]+)\s*")"),
                QRegularExpression::MultilineOption);
            static const QRegularExpression option(QStringLiteral(R"(^\*PageSize\s+([^/:\s]+)/([^:\n]*):)"),
                                                   QRegularExpression::MultilineOption);
            const QString text = QString::fromLatin1(ppd.readAll());
            for (auto it = dimension.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QSizeF points(m.captured(2).toDouble(), m.captured(3).toDouble());
                if (!points.isEmpty()) description.sizes.insert(m.captured(1), points);
            }
            for (auto it = option.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (const QString named = m.captured(2).trimmed(); !named.isEmpty())
                    description.names.insert(m.captured(1), named);
            }
        }
        ppd.remove();
    }
    ::dlclose(cups);
    return description;
}

// libcups as far as the names of a printer's media go; the toolkit brings no headers of it.
struct CupsSize {
    char media[128];
    int width, length, bottom, left, right, top;  // hundredths of a millimetre
};
constexpr unsigned kMediaBorderless = 0x01;

// The names that the print system gives people for the papers of its media of those sizes
// (hundredths of a millimetre, borderless or not), as it names them in the user's language:
// the names of a printer whose description names no paper. Empty where it names none.
QStringList printSystemNames(const QString& printer, const QList<std::pair<QSize, bool>>& sizes) {
    QStringList names;
    for (qsizetype k = 0; k < sizes.size(); ++k) names << QString();
    void* cups = loadedCups();
    if (!cups) return names;
    auto bind = [cups](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(cups, name));
        return fn != nullptr;
    };
    const char* (*server)() = nullptr;
    int (*port)() = nullptr;
    int (*encryption)() = nullptr;
    void* (*openHttp)(const char*, int, void*, int, int, int, int, int*) = nullptr;
    void (*closeHttp)(void*) = nullptr;
    void* (*namedDest)(void*, const char*, const char*) = nullptr;
    void (*freeDests)(int, void*) = nullptr;
    void* (*copyInfo)(void*, void*) = nullptr;
    void (*freeInfo)(void*) = nullptr;
    int (*bySize)(void*, void*, void*, int, int, unsigned, CupsSize*) = nullptr;
    const char* (*localize)(void*, void*, void*, unsigned, CupsSize*) = nullptr;
    if (bind(server, "cupsServer") && bind(port, "ippPort") && bind(encryption, "cupsEncryption") &&
        bind(openHttp, "httpConnect2") && bind(closeHttp, "httpClose") && bind(namedDest, "cupsGetNamedDest") &&
        bind(freeDests, "cupsFreeDests") && bind(copyInfo, "cupsCopyDestInfo") && bind(freeInfo, "cupsFreeDestInfo") &&
        bind(bySize, "cupsGetDestMediaBySize") && bind(localize, "cupsLocalizeDestMedia")) {
        // The names come over a connection of their own (AF_UNSPEC, blocking, 30 s at most).
        void* http = openHttp(server(), port(), nullptr, 0, encryption(), 1, 30000, nullptr);
        void* dest = http ? namedDest(http, printer.toLocal8Bit().constData(), nullptr) : nullptr;
        void* info = dest ? copyInfo(http, dest) : nullptr;
        for (qsizetype k = 0; info && k < sizes.size(); ++k) {
            const unsigned flags = sizes[k].second ? kMediaBorderless : 0;
            CupsSize media{};
            if (!bySize(http, dest, info, sizes[k].first.width(), sizes[k].first.height(), flags, &media)) continue;
            if (const char* name = localize(http, dest, info, flags, &media)) names[k] = QString::fromUtf8(name);
        }
        if (info) freeInfo(info);
        if (dest) freeDests(1, dest);
        if (http) closeHttp(http);
    }
    ::dlclose(cups);
    return names;
}

}  // namespace

Printer& Printer::current() {
    static Printer printer;
    return printer;
}

bool Printer::jobRefused(QString* why) {
    // The toolkit hands the finished document to CUPS and drops the answer; CUPS keeps the
    // status of its last request for the thread, so it is read from the library the toolkit
    // loaded. Statuses from 0x0400 on are the client and server errors of IPP.
    void* cups = loadedCups();
    if (!cups) return false;
    using Status = int (*)();
    using Text = const char* (*)();
    const auto status = reinterpret_cast<Status>(::dlsym(cups, "cupsLastError"));
    const auto text = reinterpret_cast<Text>(::dlsym(cups, "cupsLastErrorString"));
    const bool refused = status && status() >= 0x0400;
    if (refused && why && text) *why = QString::fromLocal8Bit(text());
    ::dlclose(cups);
    return refused;
}

QStringList Printer::installed() { return QPrinterInfo::availablePrinterNames(); }

QString Printer::defaultName() { return QPrinterInfo::defaultPrinterName(); }

Printer::Printer() { makeDevice(defaultName()); }

Printer::~Printer() = default;

void Printer::makeDevice(const QString& name) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (name.isEmpty() || info.isNull()) return;
    auto p = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!p->isValid()) return;
    // Drawing starts at the printable area, the minimum margin inside the paper edge.
    p->setFullPage(false);
    const QPageLayout layout = p->pageLayout();
    p->setPageMargins(layout.minimumMargins(), layout.units());
    printer_ = std::move(p);
    describe(info);
    // The printer's default paper may be one of them.
    const QPageSize paper = printer_->pageLayout().pageSize();
    key_ = paper.key();
    if (const QPageSize own = ownPaper(paper); own != paper) takePaper(own, paper.key());
}

void Printer::describe(const QPrinterInfo& info) {
    // The papers at the print system's sizes, where the toolkit's size of the key is another
    // paper: more than the rounding of either to whole points apart.
    const Description description = printSystemDescription(info.printerName());
    papers_.clear();
    // The description's name of each paper; a description that names none (that of a
    // driverless printer, whose keys are the print system's, "A4.Borderless") leaves the
    // toolkit the key, and the print system's names of its media stand in.
    QList<qsizetype> unnamed;
    QList<std::pair<QSize, bool>> sizes;
    for (const QPageSize& paper : info.supportedPageSizes()) {
        const QSizeF points = description.sizes.value(paper.key());
        const QSizeF toolkit = paper.size(QPageSize::Point);
        const bool other = !points.isEmpty() && (std::abs(points.width() - toolkit.width()) > 1.5 ||
                                                 std::abs(points.height() - toolkit.height()) > 1.5);
        const QString named = description.names.value(paper.key());
        papers_.append({other ? QPageSize(points, QPageSize::Point, paper.name(), QPageSize::ExactMatch) : paper,
                        paper.key(), named.isEmpty() ? paper.key() : named});
        if (named.isEmpty()) {
            const QSizeF mm = (points.isEmpty() ? toolkit : points) * (25.4 / 72);
            unnamed << papers_.size() - 1;
            sizes.append({QSize(int(std::lround(mm.width() * 100)), int(std::lround(mm.height() * 100))),
                          paper.key().endsWith(QLatin1String(".Borderless"))});
        }
    }
    if (!unnamed.isEmpty()) {
        const QStringList names = printSystemNames(info.printerName(), sizes);
        for (qsizetype k = 0; k < unnamed.size(); ++k)
            if (!names[k].isEmpty()) papers_[unnamed[k]].name = names[k];
    }
    info_ = info;
}

QString Printer::paperName(const QString& key) const {
    for (const Paper& own : papers_)
        if (own.key == key) return own.name;
    return {};
}

void Printer::deviceChanged() {
    if (printer_ && printer_->printerName() != info_.printerName())
        describe(QPrinterInfo::printerInfo(printer_->printerName()));
}

bool Printer::select(const QString& name) {
    if (!installed().contains(name)) return false;
    auto kept = std::move(printer_);
    const QPrinterInfo keptInfo = info_;
    makeDevice(name);
    if (!printer_) {
        printer_ = std::move(kept);
        info_ = keptInfo;
        return false;
    }
    return true;
}

bool Printer::hasDc() const { return printer_ != nullptr; }

QPrinter* Printer::device() { return printer_.get(); }

QString Printer::deviceName() const { return printer_ ? printer_->printerName() : QString(); }

QString Printer::driverName() const { return printer_ ? info_.makeAndModel() : QString(); }

QString Printer::port() const { return deviceName(); }

int16_t Printer::orientation() const {
    if (!printer_) return 1;
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

QPageSize Printer::ownPaper(const QPageSize& paper) const {
    for (const Paper& own : papers_)
        if (own.key == paper.key()) return own.page;
    return paper;
}

QPageSize Printer::inForce() const { return printer_ ? ownPaper(printer_->pageLayout().pageSize()) : QPageSize(); }

QPageSize Printer::paper() const {
    if (!printer_) return {};
    const QPageSize page = inForce();
    const QSize size = sizeOf(page);
    for (const Paper& own : papers_)
        if (own.key == key_ && hasSize(own.page, int16_t(size.width()), int16_t(size.height()))) return own.page;
    return page;
}

int16_t Printer::paperSize() const { return printer_ ? int16_t(paper().windowsId()) : 0; }

int16_t Printer::paperWidth() const { return printer_ ? int16_t(sizeOf(paper()).width()) : 0; }

int16_t Printer::paperLength() const { return printer_ ? int16_t(sizeOf(paper()).height()) : 0; }

QString Printer::paperKey() const {
    if (!printer_) return {};
    const QPageSize page = paper();
    for (const Paper& own : papers_)
        if (own.page == page) return own.key;
    return page.key();
}

int16_t Printer::paperBin() const {
    if (!printer_) return 0;
    const int source = int(printer_->paperSource());
    return source >= 0 && source < int(std::size(kBins)) ? kBins[source] : 0;
}

int16_t Printer::colorMode() const {
    if (!printer_) return 0;
    return printer_->colorMode() == QPrinter::Color ? 2 : 1;
}

int16_t Printer::duplex() const {
    if (!printer_) return 0;
    switch (printer_->duplex()) {
    case QPrinter::DuplexNone: return 1;
    case QPrinter::DuplexShortSide: return 3;
    default: return 2;
    }
}

int16_t Printer::copies() const { return printer_ ? int16_t(std::clamp(printer_->copyCount(), 1, 32767)) : 0; }

int16_t Printer::printQuality() const { return printer_ ? int16_t(std::clamp(printer_->resolution(), 0, 32767)) : 0; }

bool Printer::setOrientation(int16_t value) {
    if (!printer_ || (value != 1 && value != 2)) return false;
    return printer_->setPageOrientation(value == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool Printer::setPaperSize(int16_t value) {
    if (!printer_) return false;
    const QPageSize size(QPageSize::id(int(value)));
    if (value <= 0 || !size.isValid() || size.windowsId() != value) return false;
    // The printer's own entry of the paper, by its name, else its entry of that size: Letter
    // and ANSI A are one size, and the first of the printer's entries for it is not Letter.
    // A key the print system gives another size is not that paper.
    auto own = std::find_if(papers_.cbegin(), papers_.cend(),
                            [&](const Paper& p) { return p.key == size.key() && p.page.isEquivalentTo(size); });
    if (own == papers_.cend())
        own = std::find_if(papers_.cbegin(), papers_.cend(), [&](const Paper& p) { return p.page.isEquivalentTo(size); });
    if (!papers_.isEmpty() && own == papers_.cend()) return false;
    return own != papers_.cend() ? takePaper(own->page, own->key) : takePaper(size, size.key());
}

bool Printer::setPaperDimensions(int16_t width, int16_t length, const QString& key, int16_t code) {
    if (!printer_ || width <= 0 || length <= 0) return false;
    QList<Paper> same;
    for (const Paper& paper : papers_)
        if (hasSize(paper.page, width, length)) same << paper;
    // Letter and ANSI A, or C5 and its envelope, are one size: the key tells them apart (or
    // the start of it, a key may come cut short), else the code.
    auto pick = [&](auto&& fits) { return std::find_if(same.cbegin(), same.cend(), fits); };
    auto own = pick([&](const Paper& paper) { return !key.isEmpty() && paper.key == key; });
    if (own == same.cend()) own = pick([&](const Paper& paper) { return !key.isEmpty() && paper.key.startsWith(key); });
    if (own == same.cend()) own = pick([&](const Paper& paper) { return code > 0 && paper.page.windowsId() == code; });
    if (own == same.cend()) own = same.cbegin();
    if (own != same.cend()) return takePaper(own->page, own->key);
    // No paper of the printer has the size: a size of its own, where the printer takes one.
    const QSizeF mm(width / 10.0, length / 10.0);
    if (!takesSizeOfItsOwn(mm)) return false;
    const QPageLayout before = printer_->pageLayout();
    const QPageSize custom(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    if (!takePaper(custom, custom.key())) return false;
    if (hasSize(printer_->pageLayout().pageSize(), width, length)) return true;
    printer_->setPageLayout(before);
    return false;
}

bool Printer::takesSizeOfItsOwn(const QSizeF& mm) const {
    if (!info_.supportsCustomPageSizes()) return printer_ && papers_.isEmpty();
    const QSizeF least = info_.minimumPhysicalPageSize().size(QPageSize::Millimeter);
    const QSizeF most = info_.maximumPhysicalPageSize().size(QPageSize::Millimeter);
    return printer_ && mm.width() >= least.width() && mm.height() >= least.height() && mm.width() <= most.width() &&
           mm.height() <= most.height();
}

bool Printer::setPaper(const QPageSize& paper) {
    if (!printer_) return false;
    for (const Paper& own : papers_)
        if (own.page == paper) return takePaper(own.page, own.key);
    const QSize size = sizeOf(paper);
    return setPaperDimensions(int16_t(size.width()), int16_t(size.height()), paper.key(), int16_t(paper.windowsId()));
}

bool Printer::takePaper(const QPageSize& paper, const QString& key) {
    const QPageLayout before = printer_->pageLayout();
    if (!printer_->setPageSize(paper)) {
        printer_->setPageLayout(before);
        return false;
    }
    key_ = key;
    // A new paper brings its own printable area.
    const QPageLayout layout = printer_->pageLayout();
    printer_->setPageMargins(layout.minimumMargins(), layout.units());
    return true;
}

bool Printer::setPaperBin(int16_t value) {
    if (!printer_) return false;
    const auto* at = std::find(std::begin(kBins), std::end(kBins), value);
    if (at == std::end(kBins)) return false;
    const auto source = QPrinter::PaperSource(at - std::begin(kBins));
    printer_->setPaperSource(source);
    return true;
}

bool Printer::setColorMode(int16_t value) {
    if (!printer_ || (value != 1 && value != 2)) return false;
    printer_->setColorMode(value == 2 ? QPrinter::Color : QPrinter::GrayScale);
    return true;
}

bool Printer::setDuplex(int16_t value) {
    if (!printer_ || value < 1 || value > 3) return false;
    static constexpr QPrinter::DuplexMode kModes[] = {QPrinter::DuplexNone, QPrinter::DuplexLongSide,
                                                      QPrinter::DuplexShortSide};
    printer_->setDuplex(kModes[value - 1]);
    return true;
}

bool Printer::setCopies(int16_t value) {
    if (!printer_ || value < 1) return false;
    printer_->setCopyCount(value);
    return true;
}

bool Printer::setPrintQuality(int16_t value) {
    if (!printer_ || value <= 0) return false;  // the draft-to-high codes name no resolution here
    const QList<int> supported = info_.supportedResolutions();
    if (!supported.isEmpty() && !supported.contains(value)) return false;
    printer_->setResolution(value);
    return true;
}

int Printer::deviceCaps(int index) const {
    if (!printer_) return 0;
    const int dpi = printer_->resolution();
    QPageLayout layout = printer_->pageLayout();
    switch (index) {
    case kLogPixelsX:
    case kLogPixelsY: return dpi;
    case kPhysicalWidth: return layout.fullRectPixels(dpi).width();
    case kPhysicalHeight: return layout.fullRectPixels(dpi).height();
    case kPhysicalOffsetX: return layout.paintRectPixels(dpi).left();
    case kPhysicalOffsetY: return layout.paintRectPixels(dpi).top();
    case kHorzSize:
    case kVertSize: {
        layout.setUnits(QPageLayout::Millimeter);
        const QRectF paper = layout.fullRect();
        const QMarginsF least = layout.minimumMargins();
        const double mm = index == kHorzSize ? paper.width() - least.left() - least.right()
                                             : paper.height() - least.top() - least.bottom();
        return int(std::lround(std::max(0.0, mm)));
    }
    default: return 0;
    }
}

}  // namespace gdi
