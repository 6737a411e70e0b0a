#pragma once
// Printer settings and page setup: the current printer described to Print Setup and Page
// Setup as a DEVMODE and a DEVNAMES block, what the user chose applied back to it, page
// margins between the program's inches and the dialog's locale units, the default-printer
// check and the printer's measurements. Margins live in page 0 of PrintPages.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The print driver's DEVMODE in its 148-byte ANSI form, without driver-private bytes.
struct DevModeType {
    char dmDeviceName[32] = {};
    uint16_t dmSpecVersion = 0, dmDriverVersion = 0, dmSize = 0, dmDriverExtra = 0;
    uint32_t dmFields = 0;
    int16_t dmOrientation = 0, dmPaperSize = 0, dmPaperLength = 0, dmPaperWidth = 0;
    int16_t dmScale = 0, dmCopies = 0, dmDefaultSource = 0, dmPrintQuality = 0;
    int16_t dmColor = 0, dmDuplex = 0, dmYResolution = 0, dmTTOption = 0, dmCollate = 0;
    char dmFormName[32] = {};
    uint16_t dmLogPixels = 0;
    uint32_t dmBitsPerPel = 0, dmPelsWidth = 0, dmPelsHeight = 0, dmDisplayFlags = 0, dmDisplayFrequency = 0;
    uint32_t dmICMMethod = 0, dmICMIntent = 0, dmMediaType = 0, dmDitherType = 0, dmReserved1 = 0, dmReserved2 = 0;
};
static_assert(sizeof(DevModeType) == 148);
static_assert(offsetof(DevModeType, dmFields) == 40 && offsetof(DevModeType, dmOrientation) == 44);
static_assert(offsetof(DevModeType, dmColor) == 60 && offsetof(DevModeType, dmFormName) == 70);
static_assert(offsetof(DevModeType, dmBitsPerPel) == 104);

// DEVNAMES: offsets of the three names from the start of the block, then the names.
struct DevNamesType {
    uint16_t wDriverOffset = 0, wDeviceOffset = 0, wOutputOffset = 0, wDefault = 0;
    char Names[100] = {};
};
static_assert(sizeof(DevNamesType) == 108);

// dmFields bits the program fills and applies. The paper goes by its size and its key in
// dmFormName too, as a code names only some papers.
enum DevModeField : uint32_t {
    DM_ORIENTATION = 0x1,
    DM_PAPERSIZE = 0x2,
    DM_PAPERLENGTH = 0x4,  // tenths of a millimetre
    DM_PAPERWIDTH = 0x8,
    DM_COPIES = 0x100,
    DM_DEFAULTSOURCE = 0x200,
    DM_PRINTQUALITY = 0x400,
    DM_COLOR = 0x800,
    DM_DUPLEX = 0x1000,
    DM_FORMNAME = 0x10000,
};

namespace gdi {
class Printer;
}

// A movable, zero-filled memory block as the common dialogs exchange them; a dialog may
// replace it by a larger one. Locking an empty block gives no address.
using GlobalBlock = QByteArray;

// The blocks of a given printer (the dialogs work on a printer of their own) and the
// device name of a DEVMODE up to its first zero character.
void PrnDevModeOf(const gdi::Printer& printer, DevModeType& dm);
void PrnDevNamesOf(const gdi::Printer& printer, DevNamesType& dn);
void PrnMakeDevNames(const QString& driver, const QString& device, const QString& port, DevNamesType& dn);
// The dmFields bits whose values the printer refused (the paper as DM_PAPERSIZE).
uint32_t PrnApplyDevModeTo(gdi::Printer& printer, const DevModeType& dm);
QString PrnDevModeName(const DevModeType& dm);

void PrnDevModeFromPrinter(DevModeType& dm);
void PrnDevNamesFromPrinter(DevNamesType& dn);
void PrnDevModeToGlobal(const DevModeType& dm, GlobalBlock& block);
void PrnDevModeFromGlobal(const GlobalBlock& block, DevModeType& dm);
void PrnDevNamesToGlobal(const DevNamesType& dn, GlobalBlock& block);
void PrnSelectPrinter(const DevModeType& dm);
void PrnApplyDevMode(const DevModeType& dm);

void PrnPrinterDialog();
void PrnPrintSetup();
// ownerIsPreview: the preview calls it, else the main window.
void PpPageSetup(bool ownerIsPreview);

int32_t PpMarginToDialog(float inches);
float PpMarginFromDialog(int32_t units);

bool PrnCheckDefaultPrinter();

// Measurements of the current printer (axis: true horizontal); defaults without one.
int32_t PrnDpi(bool horizontal);
float PrnPageSize(bool horizontal);
float PrnDefaultPageSize(bool horizontal);
float PrnMinMargin(bool horizontal);
float PrnDefaultMargin();
