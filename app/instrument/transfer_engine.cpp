#include "instrument/transfer_engine.h"

#include "instrument/file_kinds.h"
#include "instrument/file_listing.h"
#include "shell/link_calls.h"
#include "instrument/list_names.h"
#include "shell/list_kinds.h"
#include "shell/file_menu.h"
#include "shell/folder_answers.h"
#include "shell/keyboard_hook.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "text_ids.h"

#include <desktop/shell.h>
#include <downloads/folder_steps.h>
#include <downloads/open_files.h>
#include <downloads/replace_file.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

bool TransferCancel = false;

namespace {

int32_t gTimeoutCapMs = 0;

void pump() { QCoreApplication::processEvents(); }

int32_t transferTimeout(int32_t wanted) { return gTimeoutCapMs > 0 ? std::min(wanted, gTimeoutCapMs) : wanted; }

// The question before a list the instrument or the PC already holds is replaced.
int16_t replaceQuestion(FileKind kind) {
    const ListKind* k = ListOf(kind);
    return int16_t(k ? k->replaceQuestionId : txt::MsgOverwriteFile);
}

// Counts finished rows, shows them and answers whether the series is to stop.
class Series {
public:
    Series(TransferProgress* progress, int maximum) : progress_(progress) {
        if (progress_) progress_->setMaximum(maximum);
    }
    void label(uint32_t id, const QString& name) {
        if (progress_) progress_->setLabel(LangGetString1(id, name));
    }
    bool countAndStop() {
        ++done_;
        if (progress_) progress_->setValue(done_);
        pump();
        return TransferCancel;
    }

private:
    TransferProgress* progress_;
    int done_ = 0;
};

void clearToAll() {
    YesToAll = 0;
    NoToAll = 0;
}

// Yes from a "to all" answer or the question; No, No to all and Cancel skip the row.
bool decide(bool allButtons, int16_t id, const QString& argument, bool* asked = nullptr) {
    if (asked) *asked = false;
    if (YesToAll) return true;
    if (NoToAll) return false;
    if (asked) *asked = true;
    const int16_t answer = allButtons ? MsgAskAllButtons1(id, argument) : MsgAskYesNoDefNo1(id, argument);
    return answer == AnswerYes;
}

bool shiftDown() {
    if (auto* hook = qApp->findChild<KeyboardHook*>()) return hook->shiftDown();
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

// A text of the table with each "%s" in turn given by args, as they stand: a path is shown
// whole, whatever its characters.
QString filled(uint32_t id, const QStringList& args) {
    const QString text = LangGetString(id);
    QString out;
    qsizetype from = 0, next = 0;
    for (qsizetype at; (at = text.indexOf(QLatin1String("%s"), from)) >= 0 && next < args.size(); from = at + 2)
        out += text.mid(from, at - from) + args[next++];
    return out + text.mid(from);
}

// What a delete for good of path left: each place that stays with why, and, where part of it
// went, how far it came.
QString leftText(const QString& path, const desktop::DeleteReport& report) {
    QStringList lines;
    for (const desktop::DeleteReport::Left& left : report.left)
        lines << filled(txt::MsgCannotDelete, {left.path, left.error == 0 ? LangGetString(txt::MsgOtherVolume) : left.why});
    if (report.leftMore > 0) lines << filled(txt::MsgMoreStay, {QString::number(report.leftMore)});
    if (report.removed > 0 || lines.size() > 1)
        lines.prepend(filled(txt::MsgDeletedInPart, {path, QString::number(report.removed)}));
    return lines.join(QLatin1Char('\n'));
}

// A file that did not get across: say so, and end the series when the link is gone.
bool linkLostAfterFailure() {
    MsgShow(txt::MsgCommunicationTimeOut);
    pump();
    if (ombrix::scpiCheckConnection() != 1) return false;
    ombrix::scpiDisconnect();
    return true;
}

QDateTime rowTime(const QTreeWidgetItem* row) { return row->data(0, pane::StampRole).toDateTime(); }

std::string pathOf(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString pathOf(const std::string& path) { return QFile::decodeName(path.c_str()); }

enum class Replacing { Done, Declined, Failed };

// Gives the complete new list in spare the place of the old file, keeping a list under the
// name at every step: the trash of the old file's volume gets a second name of it (or a copy)
// with its record first, then the new list takes the name by one rename, which puts it there
// at once. Killed before that rename, the next clean-up finds the new list still waiting and
// takes back what the trash got. Where the trash cannot keep the old file, the user decides
// whether it is replaced all the same. A replaced twin (the same name in another letter case)
// leaves its name to the list's own. modified: the time the new list is given before it takes
// the name.
Replacing replaceWithNew(downloads::FileReplacement& spare, const QString& old, const QString& local, int seen,
                         const timespec* modified) {
    const QString real = pathOf(spare.target());
    desktop::TrashKeeping trash;
    QString why;
    if (!trash.keep(real, spare.folder(), spare.name(), spare.temporary(), &why)) {
        DefaultToNo = -1;
        const QString question = why + QStringLiteral("\n\nReplace %1 without keeping the old file?").arg(real);
        if (MsgAskText(question, msgstyle::YesNo, txt::MsgOverwriteFile) != AnswerYes) return Replacing::Declined;
    }
    if (spare.commit(modified) != downloads::Replaced::Done) {
        trash.undo();
        return Replacing::Failed;
    }
    trash.done();
    if (old == local) return Replacing::Done;
    // The twin takes the list's name in the folder the user saw, through that folder's
    // descriptor opened before the list was replaced: a twin that is a link is renamed as the
    // link it is, and that folder put aside for a link meanwhile sends the rename nowhere else.
    const std::string from = pathOf(QFileInfo(old).fileName()), to = pathOf(QFileInfo(local).fileName());
    return seen >= 0 && ::renameat(seen, from.c_str(), seen, to.c_str()) == 0 ? Replacing::Done : Replacing::Failed;
}

}  // namespace

void TrfSetTimeoutCapForTests(int32_t capMs) { gTimeoutCapMs = capMs; }

QString TrfLocalPath(const QString& name, bool catalogName) {
    if (catalogName ? !TrfIsSafeName(name)
                    : (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
                       name.contains(QLatin1Char('/')) || name.contains(QChar(0))))
        return QString();
    const QString path = TrfJoin(PcFolder, name);
    // The name must stay a direct entry of the chosen folder.
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) != QDir::cleanPath(PcFolder)) return QString();
    return path;
}

void TrfUpload(QTreeWidget* pcList, TransferProgress* progress) {
    const FileKind kind = ModelInfo.Kind;
    Series series(progress, TrfCountSelectedFiles(pcList));
    clearToAll();
    for (int i = 0; i < pcList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = pcList->topLevelItem(i);
        if (!row->isSelected()) {
            pump();
            continue;
        }
        series.label(txt::ProgressUploading, row->text(0));
        if (TrfListItemIsFolder(row)) {
            MsgShow1(txt::MsgCannotUploadFolder, row->text(0));
            pump();
            continue;
        }
        const QString name = TrfItemKey(row);
        const QString local = TrfLocalPath(name);
        if (local.isEmpty()) {
            // A name that could leave the folder or the quotes is neither read nor sent.
            if (series.countAndStop()) break;
            continue;
        }
        bool present = HoldsOneList(kind);
        if (!present) {
            int16_t status = 1;
            present = ombrix::findIn(kind, status, name) == 1;
            if (status != 0) {
                MsgShow(txt::MsgCommunicationError);
                break;
            }
        }
        int32_t timeout = kTransferTimeoutMs;
        bool send = true;
        if (present) {
            bool asked = false;
            const bool yes = decide(!HoldsOneList(kind), replaceQuestion(kind), name, &asked);
            if (asked) pump();
            if (!yes) {
                send = false;
            } else if (!HoldsOneList(kind)) {
                // The instrument replaces a named list only after its copy is deleted.
                int16_t status = 1;
                ombrix::removeNamed(kind, status, name);
                pump();
                if (status != 0) {
                    MsgShow1(txt::MsgCannotOverwrite, name);
                    send = false;
                }
                if (const ListKind* k = ListOf(kind); k && k->replaceTimeoutMs) timeout = k->replaceTimeoutMs;
            }
        }
        // The file is found as a save finds its place (a link of another user leads only to
        // what that user owns) and handed to the library through its folder's descriptor, as a
        // download's is: nothing put on the path meanwhile sends another file.
        downloads::Spot source;
        const int missed = send ? source.find(pathOf(local)) : 0;
        if (const QString why = QString::fromStdString(downloads::failureNote(missed)); !why.isEmpty()) {
            MsgShowText(LangGetString1(txt::MsgCouldNotOpenFile, local) + QStringLiteral("\n\n") + why,
                        txt::MsgCouldNotOpenFile);
            send = false;
        }
        if (send) {
            int16_t status = 1;
            const QString through =
                missed != 0 ? local : pathOf(downloads::selfPath(source.folder()) + "/" + source.name());
            ombrix::putList(kind, status, through, name, transferTimeout(timeout));
            if (status == 2) {
                MsgShow1(txt::MsgInstrumentRefusesFile, name);
            } else if (status != 0 && linkLostAfterFailure()) {
                break;
            }
        }
        if (series.countAndStop()) break;
        pump();
    }
    clearToAll();
}

void TrfDownload(QTreeWidget* instrumentList, TransferProgress* progress) {
    const FileKind kind = ModelInfo.Kind;
    if (!FolderResponds(PcFolder)) {
        MsgShow(txt::MsgDriveNotReady);
        return;
    }
    pump();
    Series series(progress, TrfCountSelectedFiles(instrumentList));
    clearToAll();
    for (int i = 0; i < instrumentList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = instrumentList->topLevelItem(i);
        if (!row->isSelected()) continue;
        series.label(txt::ProgressDownloading, row->text(0));
        if (TrfListItemIsFolder(row)) {
            MsgShow1(txt::MsgCannotDownloadFolder, row->text(0));
            continue;
        }
        const QString name = TrfItemKey(row);
        const QString local = TrfLocalPath(name);
        bool fetch = !local.isEmpty();
        // The file replaced is the one of the exact name, or else one whose name differs
        // from it only in letter case.
        QString old;
        if (fetch && QFileInfo(local).isFile()) {
            old = local;
        } else if (fetch) {
            const QString twin = TrfFindNoCase(PcFolder, name, false);
            if (!twin.isEmpty()) old = TrfJoin(PcFolder, twin);
        }
        if (fetch && !old.isEmpty() && !decide(!HoldsOneList(kind), txt::MsgOverwriteFile, local)) fetch = false;
        if (fetch) {
            pump();
            // A download goes to a file of ours beside the file it replaces first (with its
            // owner and mode, beside the file a link names), or beside the new name: a failed
            // download leaves the old file in place, and a read-only one is not replaced at
            // all. The file takes the name last, its time given before, so that nothing goes
            // by the name once another may have put something else under it.
            // The folder a twin is in, as the user sees it: the twin is renamed there.
            const int seen = old.isEmpty() || old == local ? -1 : downloads::openFolder(pathOf(QFileInfo(old).absolutePath()) + "/");
            const struct Close {
                int fd;
                ~Close() {
                    if (fd >= 0) ::close(fd);
                }
            } holdSeen{seen};
            downloads::FileReplacement spare;
            downloads::Replaced opened = spare.open(pathOf(old.isEmpty() ? local : old));
            if (opened == downloads::Replaced::Done) opened = spare.close();
            int16_t status = 1;
            bool replaced = opened == downloads::Replaced::Done;
            if (replaced)
                // The library writes the spare through its folder's descriptor.
                ombrix::getList(kind, status, name, pathOf(spare.temporaryInFolder()), transferTimeout(kTransferTimeoutMs));
            bool declined = false;
            if (replaced && status == 0) {
                pump();
                const QDateTime when = rowTime(row);
                timespec modified{};
                modified.tv_sec = time_t(when.toSecsSinceEpoch());
                const timespec* time = !HoldsOneList(kind) && when.isValid() ? &modified : nullptr;
                if (old.isEmpty()) {
                    replaced = spare.commit(time) == downloads::Replaced::Done;
                } else {
                    const Replacing done = replaceWithNew(spare, old, local, seen, time);
                    replaced = done == Replacing::Done;
                    declined = done == Replacing::Declined;
                }
            }
            const QString why = QString::fromStdString(downloads::failureNote(spare.error()));
            if (declined) {
                // The user chose to keep the old file.
            } else if (opened == downloads::Replaced::ReadOnly) {
                MsgShow1(txt::MsgReadOnly, old);
            } else if (!replaced) {
                // A new file that could not be made is no time-out of the instrument. A link not
                // followed, or what the system lacks, is said after the file's name.
                const int16_t id = old.isEmpty() ? txt::MsgWriteError : txt::MsgCannotOverwrite;
                const QString text = LangGetString1(id, old.isEmpty() ? local : name);
                MsgShowText(why.isEmpty() ? text : text + QStringLiteral("\n\n") + why, id);
            } else if (status != 0 && linkLostAfterFailure()) {
                break;
            }
        }
        if (series.countAndStop()) break;
    }
    clearToAll();
}

void TrfDeleteInstrument(QTreeWidget* instrumentList, TransferProgress* progress) {
    const FileKind kind = ModelInfo.Kind;
    Series series(progress, TrfCountSelected(instrumentList));
    pump();
    for (int i = 0; i < instrumentList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = instrumentList->topLevelItem(i);
        if (!row->isSelected()) continue;
        series.label(txt::ProgressDeleting, row->text(0));
        int16_t status = 1;
        if (!HoldsOneList(kind) && TrfIsSafeName(TrfItemKey(row))) ombrix::removeNamed(kind, status, TrfItemKey(row));
        if (status != 0) MsgShow1(txt::MsgInstrumentCannotDelete, TrfItemKey(row));
        if (series.countAndStop()) break;
    }
}

void TrfDeletePc(QTreeWidget* pcList, TransferProgress* progress) {
    Series series(progress, TrfCountSelected(pcList));
    pump();
    for (int i = 0; i < pcList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = pcList->topLevelItem(i);
        if (!row->isSelected()) continue;
        series.label(txt::ProgressDeleting, row->text(0));
        const bool folder = TrfListItemIsFolder(row);
        const QString name = folder ? row->text(0) : TrfItemKey(row);
        const QString path = TrfLocalPath(name, false);
        const QFileInfo info(path);
        // A link whose target is gone is a row of its own, and goes as itself.
        if (path.isEmpty() || !(info.exists() || info.isSymLink()) || info.isDir() != folder) return;
        if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner)) {
            MsgShow1(txt::MsgReadOnly, name);
        } else if (shiftDown()) {
            // Shift held: deleted for good, as the user asked. A row that is a link goes as a
            // link: what it points to stays.
            desktop::DeleteReport report;
            if (!desktop::deleteForGood(path, &report)) MsgShowError(0, leftText(path, report));
        } else {
            GnlRecycleFile(path);
            pump();
        }
        if (series.countAndStop()) break;
    }
}
