#include "screens/print_pages.h"

#include "screens/printer_setup.h"

#include <algorithm>

PrintPageType PrintPages[kPrintPageCount];
int16_t CurrentPage = 0;
bool PrintBorder = true;
bool PrintTitle = false;

PrintPageType& PrnPage(int16_t page) { return PrintPages[page >= 0 && page < kPrintPageCount ? page : 0]; }

namespace {

// Brings both margins of one axis to at least the minimum, then takes 0.1 inch off both
// while less than 2 inches lie between them and one of them can still give way.
void clampAxis(float& first, float& second, float minimum, float pageSize) {
    first = std::max(first, minimum);
    second = std::max(second, minimum);
    while (float(pageSize - first - second) < 2.0f && (first > minimum || second > minimum)) {
        first = std::max(first - 0.1f, minimum);
        second = std::max(second - 0.1f, minimum);
    }
}

}  // namespace

void PrnClampMargins(int16_t page) {
    PrintPageType& p = PrnPage(page);
    clampAxis(p.MarginLeft, p.MarginRight, PrnMinMargin(true), PrnPageSize(true));
    clampAxis(p.MarginTop, p.MarginBottom, PrnMinMargin(false), PrnPageSize(false));
}

void PrnResetPages() {
    CurrentPage = 0;
    PrnClampMargins(0);
}
