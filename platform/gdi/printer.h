#pragma once
// The program's current printer, as the form run time's printer object offered it: one of
// the desktop's installed printers (CUPS through QPrinter), its job settings in the codes
// of the printer driver interface (orientation, paper size, paper bin, colour, duplex,
// copies, print quality) and its device context. At first use it is the desktop's default
// printer; with no printer installed it has no device context.
//
// Setters return false for a value the printer refuses; the old value stays.
#include <QList>
#include <QPageSize>
#include <QPrinterInfo>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QPrinter;

namespace gdi {

// Device capability indexes answered by Printer::deviceCaps.
enum DeviceCap : int {
    kHorzSize = 4,         // printable width, millimetres
    kVertSize = 6,         // printable height, millimetres
    kLogPixelsX = 88,      // dots per inch
    kLogPixelsY = 90,
    kPhysicalWidth = 110,  // paper, device units
    kPhysicalHeight = 111,
    kPhysicalOffsetX = 112,  // the printable area's corner from the paper's, device units
    kPhysicalOffsetY = 113,
};

class Printer {
public:
    static Printer& current();
    // Names of the installed printers; the desktop's default printer ("" when none).
    static QStringList installed();
    static QString defaultName();

    Printer();
    ~Printer();

    // Makes the installed printer of that exact name current; false (unchanged) when none has it.
    bool select(const QString& name);
    bool hasDc() const;   // a printer is selected and can be drawn on
    QPrinter* device();   // null without a device context
    // A dialog has made the device print on another printer: the printer's description
    // (its make and model, its papers) follows.
    void deviceChanged();

    QString deviceName() const;
    QString driverName() const;  // the printer's make and model
    QString port() const;        // the queue the jobs go to

    int16_t orientation() const;  // 1 portrait, 2 landscape
    int16_t paperSize() const;    // paper code; 0 for a size without one
    // The paper's own width and length (before the turn of the orientation) in tenths of a
    // millimetre (0 beyond 3276.7 mm), and the printer's key of it: what names the paper
    // where no code does.
    int16_t paperWidth() const;
    int16_t paperLength() const;
    QString paperKey() const;
    // The name that the print system gives people for the printer's paper of that key (its
    // description's, else the print system's own name of that medium); empty when it has none.
    QString paperName(const QString& key) const;
    QPageSize paper() const;  // the paper in force at the print system's size
    // The paper of the toolkit's paper of that key at the size the print system gives that
    // key on this printer: the toolkit knows some keys at a size of its own (Super B at 305 x
    // 487 mm where the print system has 13 x 19 in). Any other paper comes back as it is.
    QPageSize ownPaper(const QPageSize& paper) const;
    int16_t paperBin() const;
    int16_t colorMode() const;    // 1 monochrome, 2 colour
    int16_t duplex() const;       // 1 simplex, 2 long edge, 3 short edge
    int16_t copies() const;
    int16_t printQuality() const;  // dots per inch
    bool setOrientation(int16_t value);
    bool setPaperSize(int16_t value);
    // The printer's paper of that width and length (tenths of a millimetre); of several of
    // that size the one of that key, else of that paper code. A size that none of its papers
    // has is taken as a size of its own where the printer takes such sizes.
    bool setPaperDimensions(int16_t width, int16_t length, const QString& key, int16_t code);
    // The printer's paper that `paper` is (an entry of its list, or the print system's size
    // of one), else its paper or size of its own of that size, as setPaperDimensions takes it.
    bool setPaper(const QPageSize& paper);
    // The printer takes paper of that size (millimetres, unturned) as a size of its own: one
    // within its least and largest where it takes such sizes, any where it lists no paper.
    bool takesSizeOfItsOwn(const QSizeF& mm) const;
    bool setPaperBin(int16_t value);
    bool setColorMode(int16_t value);
    bool setDuplex(int16_t value);
    bool setCopies(int16_t value);
    bool setPrintQuality(int16_t value);

    // GetDeviceCaps of the device context; 0 without one.
    int deviceCaps(int index) const;

    // Asked right after a document on device() has ended (which hands the job to the print
    // system): true when the print system refused the job, with its reason in *why.
    static bool jobRefused(QString* why = nullptr);

private:
    // A paper of the printer at the print system's size, and the print system's key of it.
    struct Paper {
        QPageSize page;
        QString key;
        QString name;  // as the print system names it to people
    };
    void makeDevice(const QString& name);
    void describe(const QPrinterInfo& info);
    bool takePaper(const QPageSize& paper, const QString& key);
    QPageSize inForce() const;
    std::unique_ptr<QPrinter> printer_;
    QPrinterInfo info_;  // what the print system said of it when it was chosen
    QList<Paper> papers_;
    // The key of the paper last taken: the device takes a paper of the print system's size as
    // the first of its papers of that size (Super B as 13x19).
    QString key_;
};

}  // namespace gdi
