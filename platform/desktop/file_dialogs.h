#pragma once
// File dialogs that list a folder from the names and kinds the file system reports: no file
// is opened to find its icon or type. A dialog that read a listed file to guess its type
// would wait for good on a FIFO put in that file's place.
class QFileDialog;

namespace desktop {

// Qt's own dialog (a native one sniffs as it likes) with icons and types by name. Call it
// right after the dialog is made, before it is shown.
void listByNamesOnly(QFileDialog& dialog);

}  // namespace desktop
