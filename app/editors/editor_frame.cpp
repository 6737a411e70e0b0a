#include "editors/editor_frame.h"

#include "editors/editor_state.h"
#include "editors/field_translation.h"
#include "shell/dialog_stack.h"
#include "shell/file_menu.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"

#include <QComboBox>
#include <QDialog>

#include <memory>

namespace {

constexpr uint32_t kOpenTitle = 11004;
constexpr uint32_t kListOrCsvFiles = 11001;  // "%s" the kind's extension
constexpr uint32_t kCsvFiles = 11002;
constexpr uint32_t kCorrectionSetFiles = 10771;

// File-type texts of the kinds 1 to 4.
constexpr uint32_t kKindFileTypes[] = {10751, 10756, 10761, 10766};

bool hasEditor(int16_t kind) { return (kind >= 1 && kind <= 4) || kind == 6; }

}  // namespace

void EdOpenEditorWindow(int16_t kind, const std::function<QDialog*()>& makeWindow) {
    if (!hasEditor(kind)) return;
    EdReadValueLimits();
    EdSetEditorKind(kind);
    StatusBeginAction();
    std::unique_ptr<QDialog> window(makeWindow());
    if (window) DlgShow(window.get());
    window.reset();
    StatusEndAction();
}

QString EdOpenFilter() {
    const QString ext = EditorKind.Extension.toLower();
    if (EditorKind.Kind == 6) return LangGetString(kCorrectionSetFiles) + "|*" + ext;
    QString filter = LangGetString1(kListOrCsvFiles, ext.toUpper()) + "|*.csv;*" + ext + "|" +
                     LangGetString(kCsvFiles) + "|*.csv";
    if (EditorKind.Kind >= 1 && EditorKind.Kind <= 4)
        filter += "|" + LangGetString(kKindFileTypes[EditorKind.Kind - 1]) + "|*" + ext;
    return filter;
}

QString EdShowOpenDialog(const QString& initialFolder) {
    try {
        return FileAskOpenName(kOpenTitle, initialFolder, EdOpenFilter());
    } catch (...) {
        // Any failure while the dialog is prepared or shown reads as a cancel.
        return QString();
    }
}

void EdFillDemodulationCombo(QComboBox* box) {
    box->clear();
    box->addItems(SuTableTexts(codetables::Demodulation));
    box->setCurrentIndex(0);
}
