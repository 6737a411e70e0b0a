#pragma once
// What the editor tests share: the message seam answering every box with OK (logged by
// string id), the instrument's limits read from the list library, the memory list kind
// current, and Python's csv module as the judge of written files.
#include "editors/editor_entries.h"
#include "editors/editor_window.h"
#include "editors/memory_entry_dialog.h"
#include "editors/editor_state.h"
#include "instrument/file_kinds.h"
#include "shell/dialog_stack.h"
#include "shell/message_service.h"
#include "shell/test_seam.h"
#include "whole_files.h"
#include "shell_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>
#include "judge_process.h"
#include "test_paths.h"

// Opens the editor of Kind on path (empty: a new list) by the program's own road: the entry
// that main() enters in the kind table.
template <FileKind Kind>
void OpenEditor(const QString& path) {
    edListEditor(Kind)->open(Kind, path);
}

// Opens the editor of kind on path (empty: a new list) by the kind table's entry; script runs
// while it is shown and, where entry is given, entry while the memory entry dialog is. A
// window left open closes without saving. Says whether the editor showed.
inline bool RunShownEditor(FileKind kind, const QString& path, const std::function<void(ListEditorWindow*)>& script,
                           const std::function<void(fmEditorMemoryListProp*)>& entry = {}) {
    bool shown = false;
    seam::setDialogResponder([&](QDialog* d) {
        if (auto* dialog = qobject_cast<fmEditorMemoryListProp*>(d); dialog && entry) {
            QApplication::setActiveWindow(dialog);
            entry(dialog);
            if (dialog->isVisible()) dialog->BtCancel->click();
            return;
        }
        auto* ed = qobject_cast<ListEditorWindow*>(d);
        if (!ed) return;
        QApplication::setActiveWindow(ed);
        shown = true;
        script(ed);
        if (ed->isVisible()) {
            seam::scriptMessages({seam::Press::No});
            ed->BtClose->click();
        }
    });
    EdSetEditorKind(kind);
    edListEditor(kind)->open(kind, path);
    return shown;
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        seam::deactivate();
        seam::activate();
        YesToAll = NoToAll = DefaultToNo = RememberedAnswer = 0;
        DlgReset();
        EdReadValueLimits();
        EdSetEditorKind(filekind::Memory);
        EditorDataChanged = false;
    }
    void TearDown() override {
        seam::deactivate();
        DlgReset();
    }
    // Ids of the boxes shown since the last call, with the text of each.
    static std::vector<std::pair<int, QString>> takeMessages() {
        std::vector<std::pair<int, QString>> out;
        for (const auto& m : seam::messageLog()) out.emplace_back(m.helpId, m.text);
        seam::messageLog().clear();
        return out;
    }
    // Texts of the boxes shown since the last call.
    static std::vector<QString> messageTexts() {
        std::vector<QString> texts;
        for (const auto& m : takeMessages()) texts.push_back(m.second);
        return texts;
    }
    // Ids of the boxes shown since the last call.
    static std::vector<int> messageIds() {
        std::vector<int> ids;
        for (const auto& m : takeMessages()) ids.push_back(m.first);
        return ids;
    }
};

// The boxes shown: none where says is nullptr, else one box that says it (see Says) and
// whose text holds part.
inline void expectMessage(const std::vector<std::pair<int, QString>>& shown, const char* says, const QString& part) {
    if (!says) {
        EXPECT_TRUE(shown.empty());
        return;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].second, Says(says));
    EXPECT_TRUE(shown[0].second.contains(part)) << shown[0].second.toStdString();
}

// An editor test with a list kind current and a sandbox folder for the kind's files.
class ListKindTest : public EditorTest {
protected:
    explicit ListKindTest(FileKind kind) : kind_(kind) {}
    void SetUp() override {
        EditorTest::SetUp();
        EdSetEditorKind(kind_);
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;

private:
    FileKind kind_;
};


// Rows of a CSV file as Python's csv module reads them.
inline QJsonArray csvJudge(const QString& file) {
    QString python = qEnvironmentVariable("LUMIVO_PYTHON");
    if (python.isEmpty()) python = QStringLiteral("/usr/bin/python3");
    const QString script = testpaths::testScript(QStringLiteral("editors/editor_csv_judge.py"));
    const JudgeResult r = runJudge(python, {script, file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).array();
}
