#pragma once
// What the list editor windows share besides their skeleton: the Open dialog with the kind's
// filter, the demodulation drop-down list of the memory entry dialog, and the plot of a table.
#include <QString>

#include <cstdint>
#include <vector>

struct DvRow;

class QComboBox;

// The Open filter of the current EditorKind in the "label|patterns|..." form.
QString EdOpenFilter();
// The chosen path, "" when cancelled.
QString EdShowOpenDialog(const QString& initialFolder);

void EdFillDemodulationCombo(QComboBox* box);

// Plots a sorted table's rows (frequency in Hz, then two series) in the table graph, titled
// with the editor's caption; yUnit is the level unit of the series.
void EdShowTableGraph(const QString& name, uint8_t yUnit, const std::vector<DvRow>& rows);
