#pragma once
// The table editors' graph, for tests that show it: two rows typed in by key clicks so that
// there is a table to draw.
#include "editors/correction_set_editor.h"
#include "editors/editor_window.h"
#include "editors/kfactor_editor.h"
#include "editors/paged_grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The editor's button that shows its table as a graph, with two rows typed in for it to
// show; nullptr for an editor without one.
inline QPushButton* ViewButtonWithRows(ListEditorWindow* ed) {
    const char* rows[][3] = {{"100", "1", "-1"}, {"200", "2", "-2"}};
    QPushButton* view = nullptr;
    if (auto* set = qobject_cast<FmEditorCorrectionSet*>(ed)) {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                set->FocusCell(FmEditorCorrectionSet::KFactor, c, r);
                QTest::keyClicks(QApplication::focusWidget(), rows[r][c]);
            }
        view = set->KT_BtView;
    } else if (auto* table = qobject_cast<FmEditorKfactor*>(ed)) {
        const int columns[] = {FmEditorKfactor::ColFrequency, FmEditorKfactor::ColPassive, FmEditorKfactor::ColActive};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                table->grid()->setCellFocus(r, columns[c]);
                QTest::keyClicks(QApplication::focusWidget(), rows[r][c]);
            }
        table->TbName->setText(QStringLiteral("T"));  // a table without a name is not shown
        view = table->BtView;
    }
    if (view) ed->TbName->setFocus(Qt::OtherFocusReason);  // the last cell's check runs
    return view;
}
