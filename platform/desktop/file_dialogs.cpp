#include "desktop/file_dialogs.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMimeDatabase>

#include <algorithm>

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

}  // namespace

void listByNamesOnly(QFileDialog& dialog) {
    // One provider for the process: a dialog's model keeps a pointer to it and does not own it.
    static const auto* provider = new NameOnlyIconProvider;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(const_cast<NameOnlyIconProvider*>(provider));
}

OpenFileDialog::OpenFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
    : QFileDialog(parent, caption, folder, filter) {
    listByNamesOnly(*this);
}

void OpenFileDialog::accept() {
    // The name box and the folder's view of Qt's own dialog, by the names its form gives them.
    auto* nameBox = findChild<QLineEdit*>("fileNameEdit");
    auto* view = findChild<QListView*>("listView");
    auto* model = findChild<QFileSystemModel*>();
    const QString typed = nameBox ? nameBox->text().trimmed() : QString();
    if (model && isPattern(typed)) {
        QStringList patterns;
        for (const QString& p : typed.split(';', Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty()) patterns << p.trimmed();
        model->setNameFilters(patterns);
        return;
    }
    QItemSelectionModel* selection = view ? view->selectionModel() : nullptr;
    if (selection && !typed.isEmpty()) {
        // A folder picked in the view is still entered; files picked there stand in the box.
        const QModelIndexList rows = selection->selectedRows();
        const bool folder = std::any_of(rows.begin(), rows.end(), [](const QModelIndex& row) {
            return QFileInfo(row.data(QFileSystemModel::FilePathRole).toString()).isDir();
        });
        if (!folder) selection->clearSelection();
    }
    QFileDialog::accept();
}

}  // namespace desktop
