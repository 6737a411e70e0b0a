#include "desktop/file_dialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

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

}  // namespace

void listByNamesOnly(QFileDialog& dialog) {
    // One provider for the process: a dialog's model keeps a pointer to it and does not own it.
    static const auto* provider = new NameOnlyIconProvider;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(const_cast<NameOnlyIconProvider*>(provider));
}

}  // namespace desktop
