#pragma once
// One list editor window driven offscreen through the dialog seam, as every editor test
// drives its own: its kind current, a sandbox folder for its files, an empty window table,
// and run(), which opens the editor on a file ("" for a new list), hands it to the test's
// script while it is shown and closes it without saving if the script left it open. The
// dialogs the editor opens in turn (an entry dialog, the table graph, a nested editor) go
// to the handlers given to run().
#include "editor_test_support.h"
#include "screens/table_graph.h"
#include "screens/window_table.h"
#include "shell/file_menu.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

template <class Form>
class OffscreenEditor : public ListKindTest {
protected:
    // Takes a dialog the editor opened and answers true, or leaves it to the next handler.
    using Nested = std::function<bool(QDialog*)>;

    OffscreenEditor(FileKind kind, void (*show)(const QString& path)) : ListKindTest(kind), show_(show) {}

    void SetUp() override {
        ListKindTest::SetUp();
        WinInitTable();
    }
    void TearDown() override {
        seam::setDialogResponder({});
        FileSetDialogAnswer({});
        EditorFilePath.clear();
        WinInitTable();
        ListKindTest::TearDown();
    }

    void run(const QString& path, std::function<void(Form*)> script, std::vector<Nested> nested = {}) {
        opened = false;
        seam::setDialogResponder([this, script, nested](QDialog* d) {
            for (const Nested& take : nested)
                if (take(d)) return;
            auto* ed = qobject_cast<Form*>(d);
            if (!ed) return;
            QApplication::setActiveWindow(ed);
            script(ed);
            opened = true;
            if (ed->isVisible()) {
                takeMessages();
                seam::scriptMessages({seam::Press::No});
                ed->BtClose->click();
            }
        });
        show_(path);
    }
    // A dialog of type Dialog, made the active window and handed to handle (which may be empty).
    template <class Dialog>
    static Nested on(std::function<void(Dialog*)> handle) {
        return [handle](QDialog* d) {
            auto* dialog = qobject_cast<Dialog*>(d);
            if (!dialog) return false;
            QApplication::setActiveWindow(dialog);
            if (handle) handle(dialog);
            return true;
        };
    }
    // The table graph that View opens: handed to viewer, then closed; the editor stays active.
    static Nested graph(std::function<void(FmDatasetViewer*)> viewer) {
        return [viewer](QDialog* d) {
            auto* v = qobject_cast<FmDatasetViewer*>(d);
            if (!v) return false;
            if (viewer) viewer(v);
            DlgUnload(v, 0);
            return true;
        };
    }

    static void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }
    // The edit box of a list row, wherever the grid is scrolled.
    static QLineEdit* cell(Form* ed, int row, int column) {
        return ed->grid()->editCell(row - ed->grid()->topRow(), column);
    }
    static QString cellText(Form* ed, int row, int column) { return cell(ed, row, column)->text(); }

    // A file of the sandbox folder written with bytes; its path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        writeBytes(path(name), bytes);
        return path(name);
    }

    QString file;  // the list the test opens, when it has one
    bool opened = false;

private:
    void (*show_)(const QString& path);
};
