#pragma once
// The common dialogs Print Setup and Page Setup over the desktop's own (QPrintDialog,
// QPageSetupDialog): they take the printer from the DEVNAMES and DEVMODE blocks and, when
// confirmed, write the user's choice back into them, as the system's dialogs did. While
// the test seam is active, its dialog responder gets each dialog once it shows.
#include "screens/printer_setup.h"

#include <cstdint>

class QWidget;

struct DialogRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Flags of the print dialog record.
enum PrintDlgFlag : uint32_t {
    PD_PRINTSETUP = 0x40,
    PD_NOSELECTION = 0x4,
    PD_NOPAGENUMS = 0x8,
    PD_NONETWORKBUTTON = 0x200000,
};

// What both dialog records hold: the owner, the printer's two blocks and the flags.
struct PrinterDialogBlocks {
    QWidget* hwndOwner = nullptr;
    GlobalBlock hDevMode;
    GlobalBlock hDevNames;
    uint32_t Flags = 0;
};

struct PrintDlgRecord : PrinterDialogBlocks {
    uint32_t lStructSize = 66;
};

// Flags of the page setup record: margins given, minimum margins given.
enum PageSetupFlag : uint32_t { PSD_MINMARGINS = 0x1, PSD_MARGINS = 0x2 };

// Margins in the dialog's units: thousandths of an inch, or hundredths of a millimetre
// when the user locale is metric.
struct PageSetupDlgRecord : PrinterDialogBlocks {
    uint32_t lStructSize = 84;
    DialogRect rtMinMargin;
    DialogRect rtMargin;
};

// True when the user confirmed.
bool PrintDlgA(PrintDlgRecord& pd);
bool PageSetupDlgA(PageSetupDlgRecord& psd);
