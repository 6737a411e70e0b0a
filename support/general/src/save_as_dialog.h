#pragma once
// The Save As dialog: a Qt file dialog that keeps the file name's extension in step with
// the chosen file type and adds that type's extension to a name typed without one.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace fennick {

struct SaveAsRequest {
    QWidget* owner = nullptr;
    QString title;
    std::string filter;  // "description|pattern|description|pattern..."
    int filterIndex = 1;  // from 1
    int32_t flags = 0;
    std::string helpFile;
    int helpContext = 0;
    QString initialFolder;
    QString initialFile;
};

// Flag bits of the request that the dialog honours.
constexpr int32_t kSaveAsOverwritePrompt = 0x2;
constexpr int32_t kSaveAsShowHelp = 0x10;

// The chosen path, or nothing when the user cancels or no dialog can be shown.
std::optional<QString> runSaveAsDialog(const SaveAsRequest& request);

// Qt name filters, one per description/pattern pair.
QStringList nameFiltersOf(std::string_view filter);
// Extension of filter index (from 1): text after the first dot of that type's first pattern,
// other dots left out, lower case; empty when the type has none.
std::string filterExtension(std::string_view filter, int index);

// Test seams. The driver runs once the dialog shows and answers it (it must accept or
// reject); the help handler gets the Help button's file and context in place of the help layer.
using SaveAsDriver = std::function<void(QFileDialog&)>;
void setSaveAsDriver(SaveAsDriver driver);
using SaveAsHelpHandler = std::function<void(const std::string& helpFile, int context)>;
void setSaveAsHelpHandler(SaveAsHelpHandler handler);

}  // namespace fennick
