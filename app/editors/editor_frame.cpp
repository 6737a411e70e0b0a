#include "editors/editor_frame.h"

#include "editors/editor_state.h"
#include "editors/field_translation.h"
#include "screens/table_graph.h"
#include "shell/file_menu.h"
#include "shell/list_kinds.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <QComboBox>

#include <algorithm>

namespace {

// The file-type text of the kind's own files ("Memory List Files (*.MEMLST)").
QString fileTypeText(int16_t kind) {
    const ListKind* list = ListOf(kind);
    return list ? LangGetString(list->extensionId + 1) : QString();
}

}  // namespace

QString EdOpenFilter() {
    const QString ext = EditorKind.Extension.toLower();
    const ListKind* list = ListOf(EditorKind.Kind);
    // A kind without a CSV form offers its own files alone.
    if (list && !list->versionedFile) return fileTypeText(EditorKind.Kind) + "|*" + ext;
    QString filter = LangGetString1(txt::ListAndCsvFiles, ext.toUpper()) + "|*.csv;*" + ext + "|" +
                     LangGetString(txt::CsvFiles) + "|*.csv";
    if (list) filter += "|" + fileTypeText(EditorKind.Kind) + "|*" + ext;
    return filter;
}

QString EdShowOpenDialog(const QString& initialFolder) {
    try {
        return FileAskOpenName(txt::OpenFileTitle, initialFolder, EdOpenFilter());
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

void EdShowTableGraph(const QString& name, uint8_t yUnit, const std::vector<DvRow>& rows) {
    auto graph = std::make_unique<DvTable>();
    graph->Name = name;
    graph->Tag = 10;
    graph->YUnit = yUnit;
    graph->Flag = 1;
    graph->Count = int16_t(std::min<size_t>(rows.size(), DvTable::kMaxRows));
    graph->SeriesCount = 2;
    std::copy_n(rows.begin(), graph->Count, graph->Rows.begin());
    DvShowTableAsTrace(*graph);
}
