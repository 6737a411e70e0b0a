#pragma once
// One list editor window driven offscreen through the dialog seam, as every editor test
// drives its own: its kind current, a sandbox folder for its files, an empty window table,
// and run(), which opens the editor on a file ("" for a new list), hands it to the test's
// script while it is shown and closes it without saving if the script left it open. The
// dialogs the editor opens in turn (an entry dialog, the table graph, a nested editor) go
// to the handlers given to run(). A script that never ran checked nothing: run() fails
// when the editor or a dialog given a handler never showed.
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
#include <memory>
#include <vector>

template <class Form>
class OffscreenEditor : public ListKindTest {
protected:
    // Takes a dialog the editor opened and answers true, or leaves it to the next handler;
    // a handler that drives the dialog must take one.
    struct Nested {
        std::function<bool(QDialog*)> take;
        bool mustShow = false;
    };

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
        const auto taken = openEditor(path, std::move(script), nested);
        EXPECT_TRUE(opened) << "the editor did not show";
        for (size_t i = 0; i < nested.size(); ++i) {
            if (nested[i].mustShow) {
                EXPECT_GT(taken[i], 0) << "a dialog the test drives never showed";
            }
        }
    }
    // Opens the editor on a file it must refuse before it shows.
    void runRefused(const QString& path) {
        openEditor(path, [](Form*) {}, {});
        EXPECT_FALSE(opened) << "the editor showed";
    }
    // A dialog of type Dialog, made the active window and handed to handle (which may be empty).
    template <class Dialog>
    static Nested on(std::function<void(Dialog*)> handle) {
        const bool drives = bool(handle);
        return {[handle](QDialog* d) {
                    auto* dialog = qobject_cast<Dialog*>(d);
                    if (!dialog) return false;
                    QApplication::setActiveWindow(dialog);
                    if (handle) handle(dialog);
                    return true;
                },
                drives};
    }
    // The table graph that View opens: handed to viewer, then closed; the editor stays active.
    static Nested graph(std::function<void(FmDatasetViewer*)> viewer) {
        const bool drives = bool(viewer);
        return {[viewer](QDialog* d) {
                    auto* v = qobject_cast<FmDatasetViewer*>(d);
                    if (!v) return false;
                    if (viewer) viewer(v);
                    DlgUnload(v, 0);
                    return true;
                },
                drives};
    }

    static void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }
    // The edit box of a list row, wherever the grid is scrolled.
    static QLineEdit* cell(Form* ed, int row, int column) {
        return ed->grid()->editCell(row - ed->grid()->topRow(), column);
    }
    static QString cellText(Form* ed, int row, int column) { return cell(ed, row, column)->text(); }

    // A file of the sandbox folder written with bytes; its path.
    QString writeFile(const QString& name, const QByteArray& bytes) { return writeBytes(path(name), bytes); }

    QString file;  // the list the test opens, when it has one
    bool opened = false;

private:
    // Shows the editor on path; how often each nested handler took a dialog.
    std::vector<int> openEditor(const QString& path, std::function<void(Form*)> script, const std::vector<Nested>& nested) {
        opened = false;
        auto taken = std::make_shared<std::vector<int>>(nested.size());
        seam::setDialogResponder([this, script, nested, taken](QDialog* d) {
            for (size_t i = 0; i < nested.size(); ++i)
                if (nested[i].take(d)) {
                    ++(*taken)[i];
                    return;
                }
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
        return *taken;
    }

    void (*show_)(const QString& path);
};
