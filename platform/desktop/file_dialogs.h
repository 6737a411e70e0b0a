#pragma once
// File dialogs that list a folder from the names and kinds the file system reports: no file
// is opened to find its icon or type. A dialog that read a listed file to guess its type
// would wait for good on a FIFO put in that file's place.
#include <QFileDialog>
#include <QStringList>

class QAbstractItemView;
class QComboBox;
class QFileSystemModel;
class QItemSelectionModel;
class QLineEdit;

namespace desktop {

// Qt's own dialog (a native one sniffs as it likes) with icons and types by name. Call it
// right after the dialog is made, before it is shown.
void listByNamesOnly(QFileDialog& dialog);

// The parts of Qt's own dialog that its public interface does not reach: the name box (the
// buddy of the label the dialog names publicly), the type list (showing the filter that
// stands), the list of the folder on show and the model behind it. A toolkit that builds
// its dialog otherwise leaves one of them null; complete() tells, and the tests hold it to that.
struct FileDialogParts {
    QLineEdit* nameBox = nullptr;
    QComboBox* types = nullptr;
    QFileSystemModel* model = nullptr;
    QAbstractItemView* list = nullptr;
    QItemSelectionModel* selection = nullptr;
    bool complete() const { return nameBox && types && model && list && selection; }
};
FileDialogParts fileDialogParts(const QFileDialog& dialog);

// The row (from 0) of the type list that stands, through the public filter texts: Qt hands
// back a filter without its patterns where their details are hidden. -1 when none matches.
int selectedFilterRow(const QFileDialog& dialog);

// The dialog that chooses files to open, listing by names only. The files chosen are the
// files the user picked: each clicked file as listed, each name typed as typed, relative to
// the folder on show. Qt splits the name box at every double quote, completes names by its
// default suffix and selects in the list whatever its split names, so a clicked file with a
// quote in its name, or one without extension beside a twin with one, became another file.
// A pattern typed (*.MEMLST) lists the folder by it where no file has that very name; a
// folder typed enters it, with or without a slash.
class OpenFileDialog : public QFileDialog {
public:
    OpenFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    // The extension ("bmp") given to a typed name without one that names no file as typed.
    void setDefaultExtension(const QString& extension) { defaultExtension_ = extension; }
    // The full paths chosen, once the dialog was accepted.
    QStringList chosenFiles() const { return chosen_; }
    // Whether every part of Qt's dialog that the choice rests on was found; without them
    // the dialog chooses as Qt's own does.
    bool complete() const { return parts_.complete() && typedOnly_; }
    void accept() override;

private:
    QString pathOf(const QString& name) const;
    QStringList namesIn(const QString& text) const;
    QStringList clickedFiles() const;
    void selectNamed(const QString& text);
    void refuse(const QString& name);

    FileDialogParts parts_;
    bool typedOnly_ = false;  // Qt's own completion of the name box is off
    bool typed_ = false;      // the box was typed into since the list's selection last changed
    bool selecting_ = false;  // the selection follows the names typed
    QString defaultExtension_;
    QStringList chosen_;
};

}  // namespace desktop
