#include "shell/file_menu.h"

#include "desktop/file_dialogs.h"
#include "oleaut/bstr.h"
#include "shell/entry_points.h"
#include "shell/folder_answers.h"
#include "shell/settings_file.h"
#include "shell/library_bindings.h"
#include "shell/shell_hooks.h"
#include "shell/list_kinds.h"
#include "shell/menu_refresh.h"
#include "shell/message_service.h"
#include "shell/picture_formats.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "shell/value_format.h"
#include "help_ids.h"
#include "text_ids.h"

#include <downloads/open_files.h>
#include <downloads/replace_file.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The patterns a label shows at its end in parentheses ("Graphics Files (*.BMP)"), in lower
// case; none when it shows none.
QStringList patternsShown(const QString& label) {
    if (!label.endsWith(')')) return {};
    const qsizetype open = label.lastIndexOf('(');
    if (open < 0) return {};
    static const QRegularExpression separators(QStringLiteral("[; ]+"));
    QStringList shown = label.mid(open + 1, label.size() - open - 2).toLower().split(separators, Qt::SkipEmptyParts);
    shown.sort();
    return shown;
}

}  // namespace

// Qt filter text from the "label|pattern|label|pattern|" form of the table. A label that
// already shows its patterns stands alone: Qt takes them from it (matching in any letter
// case), and the type list shows each pattern once.
QString FileQtFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) continue;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        QStringList wanted = patterns.toLower().split(' ', Qt::SkipEmptyParts);
        wanted.sort();
        const bool shown = !wanted.isEmpty() && patternsShown(parts[i]) == wanted;
        entries << (shown ? parts[i] : parts[i] + " (" + patterns.trimmed() + ")");
    }
    return entries.join(";;");
}

SplitPathType LastFile;
QString LastOpenExt;
QString ConvertFolder;
QString ConvertExt;

namespace {

FileDialogAnswer gDialogAnswer;

bool isExt(const QString& ext, int textId) { return ext == LangGetString(textId).toLower(); }

// All Files, then one entry per picture format. All Files lists every file: lists, CSV and
// text files open too, and a user who cannot see them cannot pick them.
QString openFilter() {
    std::vector<const PictureFileFormat*> rows;
    for (const PictureFileFormat& f : PictureFormats()) rows.push_back(&f);
    std::stable_sort(rows.begin(), rows.end(),
                     [](auto* a, auto* b) { return a->openPosition < b->openPosition; });
    QString each;
    for (const PictureFileFormat* f : rows) each += LangGetString(f->openLabel) + "|*" + LangGetString(f->ext) + "|";
    return LangGetString(txt::AllFiles) + "|*|" + each;
}

// The support library's Save As dialog: it keeps the name's extension in step with the
// chosen type and adds that type's extension to a name typed without one.
QString supportSaveDialog(QWidget* owner, const QString& title, const QString& filter, int16_t index,
                          const QString& folder, const QString& name) {
    // Explorer style, path must exist, Help button, no read-only box, confirm overwrite.
    constexpr int32_t kFlags = 526358;
    const auto fn = LUMIVO_BIND(Fennick, GenFileSaveDlg);
    if (!fn) return {};
    const std::string a[] = {GnlToAnsi(title), GnlToAnsi(filter), GnlToAnsi(HelpFile), GnlToAnsi(folder),
                             GnlToAnsi(name)};
    return libs::takeAnsi(fn(owner, a[0].c_str(), a[1].c_str(), index, kFlags, a[2].c_str(), hlp::SaveAsTopic,
                             a[3].c_str(), a[4].c_str()));
}

QString dialogFolder() {
    const QString folder = StrStripBackslash(LastFile.Path);
    if (folder.isEmpty()) return QDir::currentPath();
    // A dialog looks at its folder before it shows: one on a file system that does not
    // answer would hold it, so the program folder stands in, as at the start.
    return FolderResponds(folder) ? folder : StrStripBackslash(IniAppFolder());
}

// The result form of the open dialog: one path, or a folder and the names separated by NUL
// characters. The folder is the one every chosen path starts in, word for word, and each
// name keeps the folder part that follows it: folder, "/" and name give back the path as
// chosen ("sub/x.png", "../y.png"), never a file of the same name in another folder.
QString joinSelection(const QStringList& files) {
    if (files.isEmpty()) return {};
    if (files.size() == 1) return files.front();
    QStringList common = files.front().split('/');
    common.removeLast();
    for (const QString& f : files) {
        const QStringList steps = f.split('/');
        qsizetype same = 0;
        while (same < common.size() && same + 1 < steps.size() && steps[same] == common[same]) ++same;
        common = common.mid(0, same);
    }
    const QString folder = common.join('/');
    QString out = folder.isEmpty() ? QStringLiteral("/") : folder;
    for (const QString& f : files) out += QChar(u'\0') + f.mid(folder.size() + 1);
    return out;
}

}  // namespace

void FileSetDialogAnswer(FileDialogAnswer answer) { gDialogAnswer = std::move(answer); }

QString FileAskOpenName(int titleId, const QString& folder, const QString& filter) {
    if (gDialogAnswer) return gDialogAnswer(titleId, folder, QString(), filter);
    desktop::OpenFileDialog dlg(ShellOwnerWindow(), LangGetString(titleId), folder, FileQtFilter(filter));
    dlg.setFileMode(QFileDialog::ExistingFile);
    const bool chosen = dlg.exec() == QDialog::Accepted && !dlg.chosenFiles().isEmpty();
    QApplication::processEvents();
    return chosen ? dlg.chosenFiles().front() : QString();
}

QString FileExtension(const QString& path) {
    const QString name = path.mid(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return "." + (dot < 0 ? QString() : name.mid(dot + 1).toLower());
}

bool FileOpenByExtension(const QString& path, bool& first, bool openEditors) {
    if (first) MsgForgetAnswer();
    if (RememberedAnswer == AnswerNo) return false;
    WindowEntries& windows = WindowSide();
    const int before = windows.countKind(0);
    const QString ext = FileExtension(path);
    bool result = false;
    const PictureFileFormat* picture = PictureFormatOfExtension(ext);
    if (picture) {
        // In a series of files a refusal must say which file it was.
        const MsgNamingFile naming(path);
        result = PictureSide().loadPicture(path, picture->format);
    } else {
        bool handled = false;
        if (isExt(ext, txt::ExtCsv)) {
            EditorSide().openCsvList(path, openEditors);
            handled = true;
        } else if (isExt(ext, txt::ExtTxt)) {
            EditorSide().openCsvText(path);
            handled = true;
        }
        for (const ListKind& list : ListKinds()) {
            if (handled || !list.list || !isExt(ext, int(list.extensionId))) continue;
            EdShowEditor(list.kind, path);
            handled = true;
        }
        if (!handled) {
            const MsgNamingFile naming(path);
            MsgShow(txt::MsgInvalidExtension);
        }
    }
    if (picture && windows.countKind(0) != before) windows.autoArrange();
    StatusReady();
    return result;
}

bool FileIsDropKind(const QString& path, bool acceptLists) {
    const QString ext = FileExtension(path);
    if (PictureFormatOfExtension(ext) || isExt(ext, txt::ExtCsv) || isExt(ext, txt::ExtTxt)) return true;
    for (const ListKind& list : ListKinds())
        if (list.list && list.versionedFile && isExt(ext, int(list.extensionId))) return acceptLists;
    return false;
}

QString FileOpenDialog(bool convert) {
    const int titleId = convert ? txt::ConvertSourceTitle : txt::FileOpenTitle;
    const QString filter = openFilter();
    QString sel;
    if (gDialogAnswer) {
        sel = gDialogAnswer(titleId, dialogFolder(), LastFile.Name, filter);
    } else {
        desktop::OpenFileDialog dlg(ShellOwnerWindow(), LangGetString(titleId), dialogFolder(), FileQtFilter(filter));
        dlg.setFileMode(QFileDialog::ExistingFiles);
        dlg.setDefaultExtension(convert ? "swp" : "bmp");
        dlg.selectFile(LastFile.Name);
        if (dlg.exec() == QDialog::Accepted) sel = joinSelection(dlg.chosenFiles());
    }
    QApplication::processEvents();
    const int limit = convert ? 16384 : 2048;
    if (sel.size() > limit) {
        MsgShowError(txt::MsgTooManyFiles);
        return {};
    }
    FileSetLastFile(sel);
    return sel;
}

void FileOpenSelected(bool convert) {
    const QString sel = FileOpenDialog(convert);
    if (sel.isEmpty()) return;
    QString folder, ext;
    if (convert) {
        LastOpenExt = sel;
        if (PictureSide().showConvertDialog() != 0) return;
        folder = ConvertFolder;
        ext = ConvertExt;
    }
    auto writeTarget = [&](const QString& target) {
        QString t = target;
        FileSaveWindow(t, WindowSide().activeIndex(), true);
    };
    const qsizetype nul = sel.indexOf(QChar(u'\0'));
    if (nul >= 0) {
        const QString base = StrAddBackslash(sel.left(nul));
        QStringList names = sel.mid(nul + 1).split(QChar(u'\0'));
        bool first = true;
        for (const QString& name : names) {
            if (name.isEmpty()) continue;
            const QString path = base + name;
            // A name may carry a folder part of its own: the record follows the file itself.
            const qsizetype slash = path.lastIndexOf('/');
            LastFile.Path = path.left(slash + 1);
            LastFile.Name = path.mid(slash + 1);
            if (!convert) {
                // Every file chosen is opened or refused with its own message: a list file or
                // a refused file reports False and must not end the series.
                FileOpenByExtension(path, first, true);
                first = false;
                continue;
            }
            if (!FileOpenByExtension(path, first, true)) {
                first = false;
                continue;
            }
            const QString target = FileConvertTarget(path, folder, ext);
            bool write = true;
            bool cancelled = false;
            if (QFileInfo::exists(target) && !YesToAll) {
                if (NoToAll) {
                    write = false;
                } else {
                    const int16_t a = MsgAskAllButtons1(txt::MsgOverwriteFile, target);
                    if (a == AnswerCancel) {
                        WindowSide().closeWindow(WindowSide().activeIndex());
                        cancelled = true;
                    }
                    write = a == AnswerYes;
                }
            }
            if (cancelled) break;
            if (write) writeTarget(target);
            WindowSide().closeWindow(WindowSide().activeIndex());
            first = false;
        }
        YesToAll = 0;
        NoToAll = 0;
        return;
    }
    bool first = true;
    if (!convert) {
        FileOpenByExtension(sel, first, true);
        return;
    }
    if (!FileOpenByExtension(sel, first, true)) return;
    const QString target = FileConvertTarget(sel, folder, ext);
    if (!QFileInfo::exists(target) || MsgAskYesNoDefNo1(txt::MsgOverwriteFile, target) == AnswerYes)
        writeTarget(target);
    WindowSide().closeWindow(WindowSide().activeIndex());
}

bool FileSaveWindowAs(int window) {
    auto t = [](int id) { return LangGetString(id); };
    QString filter;
    int index = 0, position = 0;
    for (const PictureFileFormat& f : PictureFormats()) {
        filter += t(f.saveLabel) + "|*" + t(f.ext) + "|";
        ++position;
        if (t(f.ext) == LastFile.Ext) index = position;
    }
    QString path;
    for (;;) {
        if (gDialogAnswer) {
            path = gDialogAnswer(txt::FileSaveTitle, dialogFolder(), LastFile.Name, filter);
        } else {
            path = supportSaveDialog(ShellOwnerWindow(), t(txt::FileSaveTitle), filter, int16_t(index),
                                     dialogFolder(), LastFile.Name);
        }
        QApplication::processEvents();
        path = path.trimmed();
        if (path.isEmpty()) break;
        // The writer clears the path when the place is not writable: that is no success.
        if (FileSaveWindow(path, window, false)) break;
    }
    StatusReady();
    if (path.isEmpty()) return false;
    FileSetLastFile(path);
    return true;
}

bool FileSaveWindow(QString& path, int window, bool allowText) {
    const QString ext = FileExtension(path);
    if (const PictureFileFormat* picture = PictureFormatOfExtension(ext)) {
        // A writer that wrote nothing clears the path too: Save As then answers no success.
        if (!FileTestWritable(path) || !PictureSide().savePicture(path, picture->format, int16_t(window))) path.clear();
        return true;
    }
    const bool csv = isExt(ext, txt::ExtCsv);
    if (csv || isExt(ext, txt::ExtTxt)) {
        if (!allowText) {
            MsgShow(txt::MsgInvalidExtension);
            return false;
        }
        if (!FileTestWritable(path)) {
            path.clear();
            return true;
        }
        if (csv)
            EditorSide().saveWindowCsv(path, int16_t(window));
        else
            EditorSide().saveWindowTxt(path, int16_t(window), 1);
        return true;
    }
    MsgShow(txt::MsgInvalidExtension);
    return false;
}

bool FileTestWritable(const QString& path) {
    // Tests the place without touching an existing file: its content and time stay as
    // they are until the real writer has finished its temporary file.
    QFileInfo fi(path);
    QString error;
    if (fi.exists()) {
        if (!fi.isFile())
            error = QString("%1: %2").arg(path, std::strerror(EISDIR));
        else if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
            error = QString("%1: %2").arg(path, std::strerror(errno));
    }
    if (error.isEmpty()) {
        QTemporaryFile probe(fi.absolutePath() + "/.lumivo-XXXXXX");
        if (!probe.open()) error = QString("%1: %2").arg(fi.absolutePath(), probe.errorString());
    }
    if (error.isEmpty()) return true;
    MsgShowError(0, error);
    return false;
}

namespace {

// errno when something failed, else 0.
int replaceWhole(const QString& path, const QByteArray& data) {
    int error = 0;
    switch (downloads::replaceWhole(QFile::encodeName(path).toStdString(), {data.constData(), size_t(data.size())}, &error)) {
    case downloads::Replaced::Done: return 0;
    case downloads::Replaced::ReadOnly: return EACCES;
    case downloads::Replaced::NotAFile: return EISDIR;
    case downloads::Replaced::OwnerNotKept: return EPERM;
    case downloads::Replaced::AttributesNotKept: return error != 0 ? error : EPERM;
    case downloads::Replaced::System: break;
    }
    return error != 0 ? error : EIO;
}

}  // namespace

bool FileWriteWhole(const QString& path, const QByteArray& data, QString* errorText) {
    const int error = replaceWhole(path, data);
    if (error == 0) return true;
    if (errorText) *errorText = QString("%1: %2").arg(path, QString::fromLocal8Bit(downloads::failureText(error)));
    return false;
}

void FileSetLastFile(const QString& text) {
    if (text.isEmpty()) return;
    const QString path = FileSplitMultiSelect(text).value(0);
    const qsizetype slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    const QString name = path.mid(slash + 1);
    LastFile.Drive.clear();
    LastFile.Path = slash < 0 ? QString() : path.left(slash + 1);
    LastFile.Name = name;
    const qsizetype dot = name.lastIndexOf('.');
    LastFile.Ext = dot < 0 ? QString() : name.mid(dot).toLower();
}

QStringList FileSplitMultiSelect(const QString& text) {
    const QStringList parts = text.split(QChar(u'\0'));
    if (parts.size() == 1) return parts;
    QStringList out;
    const QString folder = StrAddBackslash(parts[0]);
    for (int i = 1; i < parts.size(); ++i) out << folder + parts[i];
    return out;
}

bool FileFolderExists(const QString& path) {
    return QFileInfo(StrStripBackslash(path)).isDir();
}

bool FileCreateFolder(const QString& folder, bool report) {
    const QString target = StrStripBackslash(folder);
    if (::mkdir(QFile::encodeName(target).constData(), 0777) == 0) return true;
    const int code = errno;
    if (report) {
        const QString last = target.mid(std::max(target.lastIndexOf('/'), target.lastIndexOf('\\')) + 1);
        MsgShow2(txt::MsgCannotCreateFolder, last, FileSystemErrorText(code));
    }
    return false;
}

QString FileSystemErrorText(int code) { return code == 0 ? QString() : QString::fromLocal8Bit(std::strerror(code)); }

QString FileConvertTarget(const QString& source, const QString& folder, const QString& ext) {
    const QString name = source.mid(std::max(source.lastIndexOf('/'), source.lastIndexOf('\\')) + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return StrAddBackslash(folder) + (dot < 0 ? name : name.left(dot)) + ext;
}

void FileSetPcTime(const QString& path, const QDateTime& when, bool readOnly) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::stat(p.constData(), &st) != 0) return;
    // A read-only file cannot be opened for writing: its time stays, as the design has it.
    if (::access(p.constData(), W_OK) != 0 || !(st.st_mode & S_IWUSR)) return;
    struct utimbuf times {};
    times.actime = st.st_atime;
    times.modtime = static_cast<time_t>(when.toSecsSinceEpoch());
    if (::utime(p.constData(), &times) != 0) return;
    if (readOnly) ::chmod(p.constData(), (st.st_mode & 07777) & ~S_IWUSR);
}

void FileMsgShowName(int id, const QString& path) {
    MsgShow1(static_cast<int16_t>(id), path.mid(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1));
}

void FileDeleteQuiet(const QString& path) { QFile::remove(path); }

void FileMenuOpen() {
    StatusBeginAction();
    FileOpenSelected(false);
    StatusEndAction();
}

void FileMenuConvert() {
    StatusBeginAction();
    FileOpenSelected(true);
    StatusEndAction();
}

void FileMenuSaveAs() {
    StatusBeginAction();
    FileSaveWindowAs(WindowSide().activeIndex());
    StatusEndAction();
}

void FileMenuClose() { MnRunWindowCommand("MnFileClose"); }
