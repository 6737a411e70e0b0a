#include "screens/printer_setup.h"
#include "screens/screen_services.h"

namespace {

class Screens : public ScreenEntries {
public:
    void pageSetup() override { PpPageSetup(false); }
    void printSetup() override { PrnPrintSetup(); }
    void readPrintSettings(const QString& file) override { PrnLoadSettings(file); }
    void writePrintSettings(const QString& file) override { PrnSaveSettings(file); }
    void readScreenSettings(const QString& file) override { ScLoadSettings(file); }
    void writeScreenSettings(const QString& file) override { ScSaveSettings(file); }
};

}  // namespace

ScreenEntries& scEntryPoints() {
    static Screens screens;
    return screens;
}
