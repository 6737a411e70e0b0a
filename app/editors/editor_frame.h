#pragma once
// What every list editor window shares: opening it for a file kind (limits read, kind made
// current, shown modally inside an action bracket), the Open dialog with the kind's filter,
// the demodulation drop-down list of the memory entry dialog, and the plot of a table.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct DvRow;

class QComboBox;
class QDialog;

// Opens the editor window that makeWindow builds for the kind, modally, and returns when
// it has closed. Only the kinds with an editor in the kind table open one.
void EdOpenEditorWindow(int16_t kind, const std::function<QDialog*()>& makeWindow);

// The Open filter of the current EditorKind in the "label|patterns|..." form.
QString EdOpenFilter();
// The chosen path, "" when cancelled.
QString EdShowOpenDialog(const QString& initialFolder);

void EdFillDemodulationCombo(QComboBox* box);

// Plots a sorted table's rows (frequency in Hz, then two series) in the table graph, titled
// with the editor's caption; yUnit is the level unit of the series.
void EdShowTableGraph(const QString& name, uint8_t yUnit, const std::vector<DvRow>& rows);
