/*
 * Builds and runs a Qt Save As dialog from a request whose filter is a bar-separated list of
 * description and pattern pairs. nameFiltersOf turns the pairs into Qt name filters, and
 * filterExtension takes the extension of the selected pair. SaveAsDialog uses that extension to
 * complete the typed name when the type changes and when the user accepts, and it asks before
 * replacing a file when the request's flag enables that. runSaveAsDialog shows only one dialog at
 * a time and lets an installed driver act on the dialog once its event loop runs. It also appends
 * the extension to the chosen path if that path still has none.
 */
#include "save_as_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <vector>

#include "desktop/file_dialogs.h"
#include "help/help.h"
#include "split_path.h"

namespace fennick {
namespace {

// Function-local statics hold the installed driver and help handler; each stays empty until its
// setter runs.
SaveAsDriver& driverSlot() {
    static SaveAsDriver d;
    return d;
}

SaveAsHelpHandler& helpSlot() {
    static SaveAsHelpHandler h;
    return h;
}

// Always yields at least one part; "a|b|" gives "a", "b" and "".
std::vector<std::string_view> splitBars(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = s.find('|', start);
        parts.push_back(s.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return parts;
}

// A wildcard extension ("*" of "*.*") never becomes part of a file name.
bool usable(const std::string& ext) {
    return !ext.empty() && ext.find_first_of("*?") == std::string::npos;
}

bool hasExtension(const QString& name) { return !splitPath(name.toStdString()).ext.empty(); }

// The typed name with its final part lower-cased; the folder part keeps its case because
// the file system tells cases apart.
QString lowerFinalPart(const QString& typed) {
    qsizetype sep = std::max(typed.lastIndexOf(u'/'), typed.lastIndexOf(u'\\'));
    // With no separator sep is -1, so the whole text is lowered; "Docs/Report" becomes
    // "Docs/report".
    return typed.left(sep + 1) + typed.mid(sep + 1).toLower();
}

QString withExtension(const QString& typed, const std::string& ext) {
    PathParts p = splitPath(typed.toStdString());
    // Any existing extension is replaced; "Report.txt" with "csv" becomes "report.csv".
    return lowerFinalPart(QString::fromStdString(p.drive + p.dir + p.name + "." + ext));
}

class SaveAsDialog : public desktop::FileDialog {
public:
    SaveAsDialog(const SaveAsRequest& r, QWidget* parent)
        : desktop::FileDialog(parent, r.title, QString(), QString()), filter_(r.filter) {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        // Overwrite confirmation is on only when the request sets kSaveAsOverwritePrompt.
        setOption(QFileDialog::DontConfirmOverwrite, !(r.flags & kSaveAsOverwritePrompt));
        setOption(QFileDialog::HideNameFilterDetails);
        const QStringList filters = nameFiltersOf(r.filter);
        if (!filters.isEmpty()) {
            setNameFilters(filters);
            // filterIndex counts from 1; a value out of range leaves the dialog's default filter
            // selected.
            if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) selectNameFilter(filters[r.filterIndex - 1]);
        }
        if (!r.initialFolder.isEmpty()) setDirectory(r.initialFolder);
        if (!r.initialFile.isEmpty()) selectFile(r.initialFile);

        // Changing the type rewrites the extension of the name in the box.
        connect(this, &QFileDialog::filterSelected, this, [this](const QString&) { followType(); });
        if (r.flags & kSaveAsShowHelp) {
            if (auto* box = findChild<QDialogButtonBox*>()) {
                box->addButton(QDialogButtonBox::Help);
                std::string file = r.helpFile;
                int context = r.helpContext;
                // File and context are captured by value, so the handler stays valid after the
                // request is gone. An installed help handler takes precedence over the help
                // module.
                connect(box, &QDialogButtonBox::helpRequested, this, [file, context] {
                    if (helpSlot()) {
                        helpSlot()(file, context);
                    } else {
                        help::setHelpFile(QString::fromStdString(file));
                        help::showContext(context);
                    }
                });
            }
        }
    }

    // The type list's row, from 1; 0 when the dialog names no filter of ours.
    int typeIndex() const { return desktop::selectedFilterRow(*this) + 1; }

    void accept() override {
        const std::string ext = filterExtension(filter_, typeIndex());
        // This branch rewrites the box text before acceptAsQt, so the base acceptance sees the
        // completed name.
        if (!complete()) {
            // A name typed without extension gets the type's; a folder name still opens the folder.
            if (QLineEdit* edit = nameEdit()) {
                const QString typed = edit->text();
                if (!typed.isEmpty() && !hasExtension(typed) && usable(ext) &&
                    !QFileInfo(directory().absoluteFilePath(typed)).isDir())
                    edit->setText(withExtension(typed, ext));
            }
            acceptAsQt();
            return;
        }
        // The file clicked, as listed, or the name typed, as one name whatever quotes it holds.
        QString name;
        QString path;
        if (clicked()) {
            path = clickedFiles().value(0);
            name = QFileInfo(path).fileName();
        } else {
            const QString text = nameEdit()->text();
            // The typed text is trimmed unless a file exists under the untrimmed name; if the
            // trimmed text is empty, the dialog stays open.
            name = QFileInfo::exists(pathOf(text)) ? text : text.trimmed();
            if (name.isEmpty()) return;
            path = pathOf(name);
        }
        // When enterFolder takes the path, accepting stops there and the dialog stays open.
        if (enterFolder({path})) return;
        // A name without extension gets the type's, in the box as in the path.
        if (!hasExtension(name) && usable(ext)) {
            nameEdit()->setText(withExtension(name, ext));
            const qsizetype slash = path.lastIndexOf(u'/');
            // Only the final part of the path is rewritten; with no slash the whole path is.
            path = path.left(slash + 1) + withExtension(path.mid(slash + 1), ext);
        }
        const QFileInfo target(path);
        // Any answer but Yes keeps the dialog open; No is the default button.
        if (target.exists() && !testOption(DontConfirmOverwrite) &&
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1 already exists.\nDo you want to replace it?").arg(target.fileName()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        choose({path});
    }

private:
    QLineEdit* nameEdit() const { return desktop::fileDialogParts(*this).nameBox; }

    void followType() {
        QLineEdit* edit = nameEdit();
        const std::string ext = filterExtension(filter_, typeIndex());
        // An empty box or a wildcard extension leaves the text untouched.
        if (!edit || edit->text().isEmpty() || !usable(ext)) return;
        edit->setText(withExtension(edit->text(), ext));
    }

    std::string filter_;
};

}  // namespace

QStringList nameFiltersOf(std::string_view filter) {
    QStringList out;
    std::vector<std::string_view> parts = splitBars(filter);
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // "Text|*.txt;*.log|All|*.*||" gives "Text (*.txt *.log)" and "All (*.*)"; an unpaired
        // last part is ignored.
        if (parts[i].empty() && parts[i + 1].empty()) break;  // the closing bars of a list
        QString patterns = QString::fromUtf8(parts[i + 1].data(), qsizetype(parts[i + 1].size()));
        patterns.replace(u';', u' ');
        out << QString::fromUtf8(parts[i].data(), qsizetype(parts[i].size())) + " (" + patterns.trimmed() + ")";
    }
    return out;
}

std::string filterExtension(std::string_view filter, int index) {
    if (index < 1) return {};
    std::vector<std::string_view> parts = splitBars(filter);
    size_t at = size_t(index - 1) * 2 + 1;
    if (at >= parts.size()) return {};
    std::string_view pattern = parts[at];
    // Only the first pattern of a pair counts, and it needs a dot to yield anything.
    pattern = pattern.substr(0, pattern.find(';'));
    size_t dot = pattern.find('.');
    if (dot == std::string_view::npos) return {};
    std::string ext;
    // Upper case is lowered and later dots are dropped: "*.TXT" gives "txt", "*.tar.gz" gives
    // "targz" and "*.*" gives "*", which usable rejects.
    for (char c : pattern.substr(dot + 1))
        if (c != '.') ext += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return ext;
}

void setSaveAsDriver(SaveAsDriver driver) { driverSlot() = std::move(driver); }
void setSaveAsHelpHandler(SaveAsHelpHandler handler) { helpSlot() = std::move(handler); }

std::optional<QString> runSaveAsDialog(const SaveAsRequest& request) {
    // One Save As dialog at a time; without a widget application there is none to show.
    static bool open = false;
    // The flag is a plain static; a call made while exec runs, even from inside the dialog's loop,
    // returns empty.
    if (open || !qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
    open = true;

    SaveAsDialog dialog(request, request.owner);
    if (driverSlot()) {
        SaveAsDriver driver = driverSlot();
        // The driver is copied, so a later setSaveAsDriver does not affect it; the zero timer runs
        // it once the dialog's event loop starts.
        QTimer::singleShot(0, &dialog, [driver, &dialog] { driver(dialog); });
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Cleared right after exec, so another dialog can open even when this one was cancelled.
    open = false;
    if (!accepted || dialog.chosenFiles().isEmpty()) return std::nullopt;

    QString path = dialog.chosenFiles().first();
    const std::string ext = filterExtension(request.filter, dialog.typeIndex());
    // Covers a chosen path that still has no extension, using the type selected when the dialog
    // closed.
    if (!hasExtension(path) && usable(ext)) path += "." + QString::fromStdString(ext);
    return path;
}

}  // namespace fennick
