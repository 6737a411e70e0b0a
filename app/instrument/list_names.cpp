/*
 * Holds the two globals the file window, editors and transfers share, and switches the file
 * window's controls on and off. It checks list names against the character set, the length limit
 * and the reserved word. It picks an editor's start folder and renames the list stored inside a
 * list file through the kind's list-library calls.
 */
#include "instrument/list_names.h"

#include "instrument/file_kinds.h"
#include "instrument/file_listing.h"
#include "instrument/file_window.h"
#include "shell/entry_points.h"
#include "shell/folder_answers.h"
#include "shell/list_kinds.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "text/cp1252.h"
#include "text_ids.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QFileInfo>

#include <string>

QString EditorFilePath;
QString PcFolder;

void CgEnableControls(FmControlGeneral* form) {
    if (!form) return;
    form->BtClose->setEnabled(true);
    form->BtHlp->setEnabled(true);
    form->BtWhatsThis->setEnabled(true);
    // Download and Upload are switched on only when their pane has a selection; otherwise they are
    // left as they were.
    if (TrfAnySelected(form->LvInstr)) form->BtDl->setEnabled(true);
    if (TrfCountSelectedFiles(form->LvPc) >= 1) form->BtUl->setEnabled(true);
    form->FrInstr->setEnabled(true);
    form->FrPc->setEnabled(true);
}

void CgDisableControls(FmControlGeneral* form) {
    if (!form) return;
    // All seven controls are switched off, whatever the selection.
    for (QWidget* w : {static_cast<QWidget*>(form->BtClose), static_cast<QWidget*>(form->BtHlp),
                       static_cast<QWidget*>(form->BtWhatsThis), static_cast<QWidget*>(form->BtDl),
                       static_cast<QWidget*>(form->BtUl), static_cast<QWidget*>(form->FrInstr),
                       static_cast<QWidget*>(form->FrPc)})
        w->setEnabled(false);
}

void CgOpenEditor(const QString& path, FmControlGeneral* form) {
    // The editor uses the one minimum-size subclass: keep the window's limits aside.
    const MinSizeSubclassType saved = MinSizeSubclass;
    if (form) GnlUnsubclass(form);
    EdShowEditor(ModelInfo.Kind, path);
    if (form) {
        // After the editor returns, the saved limits are put back with form as the window and the
        // subclass is installed again. Without a form nothing is restored.
        MinSizeSubclass.Window = form;
        MinSizeSubclass.MinWidth = saved.MinWidth;
        MinSizeSubclass.MinHeight = saved.MinHeight;
        MinSizeSubclass.MaxWidth = saved.MaxWidth;
        MinSizeSubclass.MaxHeight = saved.MaxHeight;
        GnlSubclassMinSize(form);
    }
}

void CgInitPcFolder() {
    // Only a list kind has a stored PC path; any other kind starts from an empty one.
    const QString stored = ListKindOf(ModelInfo.Kind) ? ModelInfo.PcPath[size_t(ModelInfo.Kind)] : QString();
    // A stored folder on a file system that no longer answers reads as missing.
    const QString folder = FolderAnswers(stored) ? stored : QDir::currentPath();
    // Relative paths are resolved against the current directory, and cleanPath yields the "/"
    // separator form PcFolder promises.
    PcFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// Rejects double quote, semicolon, apostrophe and comma anywhere in the text.
bool CgIsFreeOfCsvDelimiters(const QString& text) {
    for (QChar c : text)
        if (c == QLatin1Char('"') || c == QLatin1Char(';') || c == QLatin1Char('\'') || c == QLatin1Char(','))
            return false;
    return true;
}

bool CgIsValidNameText(const QString& text) {
    // A name has 1 to 32 characters, each from kListNameCharacters: "My list_1" passes, "a.b"
    // fails on the dot.
    if (text.isEmpty() || text.size() > 32) return false;
    static const QString allowed = QString::fromLatin1(kListNameCharacters);
    for (QChar c : text)
        if (!allowed.contains(c)) return false;
    return true;
}

bool CgCheckListName(const QString& name) {
    const QString noun = LangGetString(ModelInfo.Noun);
    if (!CgIsValidNameText(name)) {
        MsgShow1(txt::MsgInvalidListName, noun);
        return false;
    }
    // The check ignores case, so "NONE" and "None" are refused too.
    if (name.toLower() == QLatin1String("none")) {
        MsgShow1(txt::MsgReservedListName, noun);
        return false;
    }
    return true;
}

// Order of choice: the editor file's absolute path if it answers, else the kind's stored PC path
// if it answers, else the current directory.
QString CgGetDefaultDirectory() {
    const QString pcPath = ListKindOf(ModelInfo.Kind) ? ModelInfo.PcPath[size_t(ModelInfo.Kind)] : QString();
    auto pcOrCurrent = [&] { return FolderAnswers(pcPath) ? pcPath : QDir::currentPath(); };
    if (EditorFilePath.isEmpty()) return pcOrCurrent();
    const QString candidate = QFileInfo(EditorFilePath).absoluteFilePath();
    return FolderAnswers(candidate) ? candidate : pcOrCurrent();
}

void CgRenameListInFile(const QString& path, const QString& name) {
    const ListKind* k = ListOf(ModelInfo.Kind);
    // Only kinds whose list file is versioned carry a name to rename.
    if (!k || !k->versionedFile) return;
    libs::AnsiText ansiPath(path);
    libs::AnsiText ansiName(name);
    // A path the list library cannot be given in Windows-1252 is left alone.
    if (!ansiPath) return;
    auto clear = k->listLibrary.clear.bind();
    auto load = k->listLibrary.load.bind();
    auto setName = k->listLibrary.setName.bind();
    auto save = k->listLibrary.save.bind();
    // All four library calls must bind, or the file is not touched.
    if (!clear || !load || !setName || !save) return;
    int16_t err = 0;
    // Each step runs only while err is still 0, so the first failure stops the chain; no error is
    // shown to the user.
    clear(&err);
    if (err == 0) load(&err, ansiPath.arg());
    if (err == 0) setName(&err, ansiName.arg());
    if (err == 0) save(&err, ansiPath.arg());
}

void CgEmptySub() {}
