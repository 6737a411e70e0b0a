#include "desktop/file_dialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <pwd.h>

#include <map>
#include <optional>

namespace desktop {
namespace {

// The type text of a file comes from its name's extension only; icons are the standard file
// and folder icons. The base class would look into any file whose name leaves its type open.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override { return QFileIconProvider::icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QFileIconProvider::type(info);
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
};

// A name box text that is one pattern in the folder on show, not names or a path.
bool isPattern(const QString& text) {
    return !text.contains('"') && !text.contains('/') && (text.contains('*') || text.contains('?'));
}

// The name box: the buddy of the label whose text the dialog gives publicly.
QLineEdit* nameBoxOf(const QFileDialog& dialog) {
    const QString text = dialog.labelText(QFileDialog::FileName);
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (l->text() == text)
            if (auto* box = qobject_cast<QLineEdit*>(l->buddy())) return box;
    return nullptr;
}

// "~" and "~user" at the start of a name, as a shell would read them.
QString homeOf(const QString& user) {
    if (user.isEmpty()) return QDir::homePath();
    const QByteArray name = QFile::encodeName(user);
    const passwd* pw = ::getpwnam(name.constData());
    return pw ? QFile::decodeName(pw->pw_dir) : QString();
}

// A filter without its patterns, as the type list shows it where their details are hidden.
QString labelOf(const QString& filter) {
    static const QRegularExpression details(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    const QRegularExpressionMatch m = details.match(filter);
    return m.hasMatch() ? m.captured(1).trimmed() : filter;
}

bool hasExtension(const QString& name) {
    const QString last = name.mid(name.lastIndexOf('/') + 1);
    return last.contains('.');
}

}  // namespace

void listByNamesOnly(QFileDialog& dialog) {
    // One provider for the process: a dialog's model keeps a pointer to it and does not own it.
    static const auto* provider = new NameOnlyIconProvider;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(const_cast<NameOnlyIconProvider*>(provider));
}

FileDialogParts fileDialogParts(const QFileDialog& dialog) {
    FileDialogParts parts;
    parts.nameBox = nameBoxOf(dialog);
    // The type list shows the filter that stands; its label is no buddy of it.
    const QString chosen = dialog.selectedNameFilter();
    for (QComboBox* box : dialog.findChildren<QComboBox*>())
        if (!parts.types && box->count() == dialog.nameFilters().size() &&
            (box->currentText() == chosen || box->currentText() == labelOf(chosen)))
            parts.types = box;
    parts.model = dialog.findChild<QFileSystemModel*>();
    // The list and the detail view show the same model through one selection; the one on
    // show is the one a user clicks.
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (!parts.model || view->model() != parts.model) continue;
        if (!parts.list || (view->isVisible() && !parts.list->isVisible())) parts.list = view;
    }
    parts.selection = parts.list ? parts.list->selectionModel() : nullptr;
    return parts;
}

int selectedFilterRow(const QFileDialog& dialog) {
    const QString chosen = dialog.selectedNameFilter();
    const QStringList filters = dialog.nameFilters();
    if (const qsizetype exact = filters.indexOf(chosen); exact >= 0) return int(exact);
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (labelOf(filters[i]) == chosen) return int(i);
    return -1;
}

FileDialog::FileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
    : QFileDialog(parent, caption, folder, filter) {
    listByNamesOnly(*this);
    parts_ = fileDialogParts(*this);
    if (!parts_.complete()) return;
    // Qt's completion reads the names it writes into the box for the files clicked as typed
    // names, split at quotes, and selects what they name beside the file clicked. It is cut
    // off by its slot's name (complete() says whether that held); names typed select what
    // they name by our reading instead, and the text Qt writes selects nothing.
    typedOnly_ = QObject::disconnect(parts_.nameBox, SIGNAL(textChanged(QString)), this,
                                     SLOT(_q_autoCompleteFileName(QString)));
    if (!typedOnly_) return;
    connect(parts_.nameBox, &QLineEdit::textEdited, this, [this](const QString& text) { selectNamed(text); });
    // Runs after Qt wrote the names picked into the box: any text set later, typed or not, is
    // no longer what the list shows picked.
    connect(parts_.selection, &QItemSelectionModel::selectionChanged, this, [this] {
        if (selecting_) return;
        picked_ = true;
        pickedText_ = parts_.nameBox->text();
    });
}

QString FileDialog::pathOf(const QString& name) const {
    const QString plain = QDir(directory().absolutePath()).filePath(name);
    if (!name.startsWith('~') || QFileInfo::exists(plain)) return plain;
    const qsizetype slash = name.indexOf('/');
    const QString home = homeOf(name.mid(1, slash < 0 ? -1 : slash - 1));
    return home.isEmpty() ? plain : home + (slash < 0 ? QString() : name.mid(slash));
}

QStringList FileDialog::namesIn(const QString& text) const {
    // The whole text naming something is that one name, quotes, stars and all.
    if (text.isEmpty()) return {};
    if (QFileInfo::exists(pathOf(text))) return {text};
    const QString whole = text.trimmed();
    if (whole.isEmpty()) return {};
    if (!whole.startsWith('"') || QFileInfo::exists(pathOf(whole))) return {whole};
    // Several names, each in quotes as the dialog writes them. A name may hold quotes itself:
    // of the ways to read the text, the one that names the most files wins, and of equals
    // the one whose names end at the first closing quote, as the names were typed.
    const qsizetype n = whole.size();
    auto skipBlanks = [&](qsizetype i) {
        while (i < n && whole[i].isSpace()) ++i;
        return i;
    };
    struct Reading {
        int found = 0;
        QStringList names;
    };
    std::map<qsizetype, std::optional<Reading>> best;  // by the position of a name's opening quote
    constexpr int kEndsTried = 16;  // a name with more quote-blank-quote runs is not read as one
    for (qsizetype p = n - 1; p >= 0; --p) {
        if (whole[p] != '"') continue;
        std::optional<Reading> pick;
        int tried = 0;
        for (qsizetype q = p + 1; q < n && tried < kEndsTried; ++q) {
            if (whole[q] != '"') continue;
            const qsizetype next = skipBlanks(q + 1);
            if (next < n && whole[next] != '"') continue;
            ++tried;
            const QString name = whole.mid(p + 1, q - p - 1);
            if (name.isEmpty()) continue;
            Reading reading;
            if (next < n) {
                const auto rest = best.find(next);
                if (rest == best.end() || !rest->second) continue;
                reading = *rest->second;
            }
            reading.names.prepend(name);
            reading.found += QFileInfo::exists(pathOf(name)) ? 1 : 0;
            if (!pick || reading.found > pick->found) pick = std::move(reading);
        }
        best[p] = std::move(pick);
    }
    const auto all = best.find(0);
    return all != best.end() && all->second ? all->second->names : QStringList{whole};
}

bool FileDialog::clicked() const {
    return picked_ && parts_.selection->hasSelection() && parts_.nameBox->text() == pickedText_;
}

QStringList FileDialog::clickedFiles() const {
    QStringList files;
    for (const QModelIndex& row : parts_.selection->selectedRows())
        files << row.data(QFileSystemModel::FilePathRole).toString();
    return files;
}

void FileDialog::selectNamed(const QString& text) {
    // What the typed names name in the folder on show is selected, as the user types.
    QItemSelection named;
    const QModelIndex folder = parts_.list->rootIndex();
    for (const QString& name : namesIn(text)) {
        QString path = pathOf(name);
        if (!QFileInfo::exists(path) && !defaultExtension_.isEmpty() && !hasExtension(name))
            path += "." + defaultExtension_;
        const QModelIndex row = parts_.model->index(path);
        if (row.isValid() && row.parent() == folder) named.select(row, row);
    }
    selecting_ = true;
    parts_.selection->select(named, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selecting_ = false;
    picked_ = false;
}

void OpenFileDialog::refuse(const QString& name) {
    QMessageBox::warning(this, windowTitle(),
                         tr("%1\nFile not found.\nPlease verify the correct file name was given.").arg(name));
}

bool FileDialog::enterFolder(const QStringList& paths) {
    for (const QString& path : paths) {
        if (!QFileInfo(path).isDir()) continue;
        setDirectory(QDir::cleanPath(path));
        parts_.nameBox->clear();
        return true;
    }
    return false;
}

void FileDialog::choose(const QStringList& paths) {
    chosen_ = paths;
    QDialog::accept();
}

void FileDialog::acceptAsQt() {
    chosen_ = selectedFiles();
    QFileDialog::accept();
}

void OpenFileDialog::accept() {
    if (!complete()) {
        acceptAsQt();
        return;
    }
    QStringList files;
    if (clicked()) {
        // The files clicked, as listed: the box only shows their names.
        files = clickedFiles();
    } else {
        const QString text = parts().nameBox->text();
        const QString whole = text.trimmed();
        if (isPattern(whole) && !QFileInfo::exists(pathOf(text)) && !QFileInfo::exists(pathOf(whole))) {
            QStringList patterns;
            for (const QString& p : whole.split(';', Qt::SkipEmptyParts))
                if (!p.trimmed().isEmpty()) patterns << p.trimmed();
            parts().model->setNameFilters(patterns);
            return;
        }
        QStringList names = namesIn(text);
        if (names.isEmpty()) return;
        if (fileMode() == ExistingFile && names.size() > 1) names = QStringList{whole};
        for (const QString& name : names) {
            QString path = pathOf(name);
            if (!QFileInfo::exists(path) && !defaultExtension_.isEmpty() && !hasExtension(name) &&
                QFileInfo::exists(path + "." + defaultExtension_))
                path += "." + defaultExtension_;
            if (!QFileInfo::exists(path)) {
                refuse(name);
                return;
            }
            files << path;
        }
    }
    // A folder chosen is entered, whatever else was chosen beside it.
    if (files.isEmpty() || enterFolder(files)) return;
    choose(files);
}

}  // namespace desktop
