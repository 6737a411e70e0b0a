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

// Qt's own dialog listing by names only, that knows the files the user picked: each clicked
// file as listed, each name typed as typed, relative to the folder on show. Qt splits the name
// box at every double quote and selects in the list whatever its split names, beside the file
// clicked, so a clicked file with a quote in its name became another file.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    // The full paths chosen, once the dialog was accepted.
    QStringList chosenFiles() const { return chosen_; }
    // Whether every part of Qt's dialog that the choice rests on was found; without them
    // the dialog chooses as Qt's own does.
    bool complete() const { return parts_.complete() && typedOnly_; }

protected:
    const FileDialogParts& parts() const { return parts_; }
    // The list's selection stands for the name box: the box shows what was picked in the
    // list, untouched since.
    bool clicked() const;
    QStringList clickedFiles() const;
    // The path a name typed stands for: relative to the folder on show, "~" read as home.
    QString pathOf(const QString& name) const;
    // The names a typed text gives: the whole text where it names something, else names each
    // in quotes, read so that the most of them name files.
    QStringList namesIn(const QString& text) const;
    // A folder among the paths is entered; true when one was.
    bool enterFolder(const QStringList& paths);
    // Ends the dialog with these paths chosen.
    void choose(const QStringList& paths);
    // Qt's own choice, where a part is missing.
    void acceptAsQt();
    QString defaultExtension_;  // given to a typed name without one that names no file as typed

private:
    void selectNamed(const QString& text);

    FileDialogParts parts_;
    bool typedOnly_ = false;  // Qt's own completion of the name box is off
    bool selecting_ = false;  // the selection follows the names typed
    bool picked_ = false;     // the selection was made in the list, not by names typed
    QString pickedText_;      // the box's text as the list's selection left it
    QStringList chosen_;
};

// The dialog that chooses files to open. A name without extension beside a twin with one
// stays itself: the default extension goes only to a typed name that names no file as typed.
// A pattern typed (*.MEMLST) lists the folder by it where no file has that very name; a
// folder typed enters it, with or without a slash; a name that names nothing is refused by
// that name.
class OpenFileDialog : public FileDialog {
public:
    using FileDialog::FileDialog;
    void setDefaultExtension(const QString& extension) { defaultExtension_ = extension; }
    void accept() override;

private:
    void refuse(const QString& name);
};

}  // namespace desktop
