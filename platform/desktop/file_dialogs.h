#pragma once
// File dialogs that list a folder from the names and kinds the file system reports: no file
// is opened to find its icon or type. A dialog that read a listed file to guess its type
// would wait for good on a FIFO put in that file's place.
#include <QFileDialog>

namespace desktop {

// Qt's own dialog (a native one sniffs as it likes) with icons and types by name. Call it
// right after the dialog is made, before it is shown.
void listByNamesOnly(QFileDialog& dialog);

// The dialog that chooses files to open, listing by names only. The names in its name box
// are the names chosen: Qt takes the listed files the box's text selected instead, so a
// typed name the type filter hides was dropped without a word. A pattern typed there
// (*.MEMLST) lists the folder by it, as the type filter would.
class OpenFileDialog : public QFileDialog {
public:
    OpenFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    void accept() override;
};

}  // namespace desktop
