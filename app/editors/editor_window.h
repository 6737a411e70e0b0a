#pragma once
// The list editor window: what every editor has (the name, description and file-type boxes,
// New, Open, Save, Help and Close, the one changed flag, the question to save, the caption,
// the folder it remembers) written once in ListEditorWindow; each editor supplies its
// document and its own controls through the hooks. Beside it the pieces the windows share:
// the button row, the buttons that check the focused field before they act, and list files:
// which kind a path names, replacing one, and moving one between disk and the list library.
#include "shell/dialog_stack.h"
#include "shell/list_kinds.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// One list editor window. The editor builds its controls in its constructor (the header with
// makeHeader, the buttons with makeButtonRow, naming the skeleton's buttons among its own)
// and supplies its document through the hooks below.
class ListEditorWindow : public StackedDialog {
    Q_OBJECT
public:
    QLabel *LbName = nullptr, *LbDescr = nullptr;
    QLineEdit *TbName = nullptr, *TbDescr = nullptr;  // no description box: null
    QComboBox* CbExt = nullptr;
    QPushButton *BtNew = nullptr, *BtOpen = nullptr, *BtSave = nullptr, *BtHelp = nullptr, *BtClose = nullptr;

    // The window's Load: an empty document, or the file at path; false when that file could
    // not be read (the editor is then not shown). EditorFilePath holds the path while the
    // window is open.
    bool load(const QString& path);
    // Save: the document's check, the folder asked, the file named after the list and its
    // type; true when written (caption, folder and changed flag then follow).
    bool saveList();
    bool dlgQueryUnload() override;
    void dlgUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // The caption, the name box's label and what BtHelp opens are the kind's (its row in the
    // kind table).
    struct Setup {
        FileKind kind;
        // The name box marks a change and resets the caption only when typed in (not when
        // a file fills it).
        bool typedNameOnly = false;
    };
    ListEditorWindow(const Setup& setup, QWidget* parent);

    // The name, description and file-type boxes in their grid, wired to the caption and
    // the changed flag.
    QGridLayout* makeHeader();
    // For an editor whose header is its own: wires the name box and file-type box it made.
    void wireHeader();
    // Makes the buttons in the order given, the skeleton's among them, and connects the
    // skeleton's. New and Open check the focused field first unless skipCheckOnNewOpen.
    QHBoxLayout* makeButtonRow(std::initializer_list<std::pair<QPushButton**, const char*>> buttons,
                               bool skipCheckOnNewOpen = false);
    // A button of the editor whose click first checks the focused field.
    void command(QPushButton* button, std::function<void()> fn);
    // The editor's button that empties the current row: the name and description boxes name
    // no row, so it is disabled while they take the focus.
    void setRowDeleteButton(QPushButton* button) { rowDelete_ = button; }
    // The first checks of Save: the list name (its own messages) and the description (no CSV
    // delimiters); false with the focus on the refused box.
    bool checkHeader();

    // The caption text alone, or followed by " - " and the suffix.
    void setCaption(const QString& suffix = QString());
    // Before the list is replaced: no changes, No, or Yes and a save that succeeded.
    bool askSaveChanges();
    void newList();
    void openList();
    // True while Load empties the document just before it reads the file named at Load:
    // what the file then fills (a grid's page) need not be filled for the empty document.
    bool readFollows() const { return readFollows_; }

    // Hooks. The document emptied: rows, boxes and grid (New, a failed Open).
    virtual void clearDocument() = 0;
    // Reads a file into the document and shows it; false when it was not read.
    virtual bool readDocument(const QString& path) = 0;
    // The checks of Save; false after the message, the focus on what was refused.
    virtual bool checkDocument() = 0;
    // Writes the document to the path (by its extension); false after the message.
    virtual bool writeDocument(const QString& path) = 0;
    // The first used row whose texts hold a CSV delimiter, -1 for none; showRow brings it
    // into view with the focus on its text.
    virtual int csvDelimiterRow() const { return -1; }
    virtual void showRow(int) {}
    // The description box was checked on leaving it.
    virtual void descriptionChecked(bool) {}
    // Whether a text now in the name or description box differs from the list's own.
    virtual bool nameDiffers(const QString&) const { return true; }
    virtual bool descriptionDiffers(const QString&) const { return true; }
    // A file that could not be read: reported with the shown document kept as it was (true:
    // Open then leaves caption and changed flag), or the document emptied (false).
    virtual bool openFailed(const QString&) { return true; }
    // The file handed over at Load was read.
    virtual void startFileRead(const QString&) {}
    // Before Close closes, and after a save that the close question asked for.
    virtual void closing() {}
    virtual void savedOnClose() {}
    // Texts and help ids of the editor's own controls, at Load.
    virtual void applyTexts() {}
    // The file types of CbExt: the kind's extension and the CSV one.
    virtual QStringList fileTypes() const;

private:
    // The question to save: Yes, No (and Cancel when mayCancel); true to go on.
    bool askToSave(bool mayCancel);
    bool openFile(const QString& path);
    // The controls the editor laid out go into a scroll area that fills the window.
    void scrollBelowMinimum();

    Setup setup_;
    const ListKind& row_;
    QPushButton* rowDelete_ = nullptr;
    bool readFollows_ = false;
};

// Opens the editor window that make builds for the kind on the file at path (empty: a new
// list): the instrument's limits read, the kind made current, shown modally inside an action
// bracket; returns when it has closed. A file that cannot be read closes it before it is
// shown. Only the kinds with an editor in the kind table open one.
void EdOpenListEditor(FileKind kind, const QString& path, ListEditorWindow* (*make)(QWidget* parent));
template <class Window>
void EdOpenListEditor(FileKind kind, const QString& path) {
    EdOpenListEditor(kind, path, [](QWidget* parent) -> ListEditorWindow* { return new Window(parent); });
}

struct EdListHeader {
    QLabel *LbName, *LbDescr;
    QLineEdit *TbName, *TbDescr;  // at most 32 characters each
    QComboBox* CbExt;
    QGridLayout* layout;
};
EdListHeader EdMakeListHeader(QWidget* window);
// The file-type box with the label that names it ("Save as type").
QHBoxLayout* EdFileTypeRow(QWidget* window, QComboBox* box);
// The same, handing each box to the window's member for it; returns the layout.
QGridLayout* EdMakeListHeader(QWidget* window, QLabel*& LbName, QLabel*& LbDescr, QLineEdit*& TbName,
                              QLineEdit*& TbDescr, QComboBox*& CbExt);

// The caption text alone, or followed by " - " and the suffix.
QString EdCaption(uint32_t captionId, const QString& suffix);

// Gives each button its text and, as its help topic, the id that follows the text's.
void EdApplyButtonTexts(std::initializer_list<std::pair<QPushButton*, uint32_t>> buttons);

// Before the list is replaced: true to go on, that is no changes, No, or Yes and a save
// that succeeded.
bool EdAskSaveChanges(const std::function<bool()>& save);
// Before the window closes: true to close, that is no changes, No, or Yes and a save that
// succeeded; Cancel stays.
bool EdQueryUnloadChanges(const std::function<bool()>& save);

// A button whose click first checks the window's focused field; a click that a refused
// field stopped does nothing.
void EdCheckedCommand(QWidget* window, QPushButton* button, std::function<void()> fn);

// A CSV file's header gives the list name without blanks at its ends: the box drops them
// before the name is checked and saved, so that both file forms read back the name shown.
void EdTrimListName(QLineEdit* box);

// True when the text holds no comma, semicolon or quote; otherwise their message, false.
bool EdCheckFreeOfCsvDelimiters(const QString& text);

// The folder a list is saved into, asked with the title naming the file by the upper-cased
// list name and the file-type box's text; "" when cancelled.
QString EdAskSaveFolder(QWidget* window, const QString& name, const QString& extension);

// Tells why a file could not be read: it is missing, or txt::MsgCsvReadError with its name.
void EdReportUnreadableFile(const QString& path);

// Clears the library's list of the kind and loads the file into it; false with the message
// of what failed.
bool EdLoadListFileIntoLibrary(const QString& path, FileKind kind);

// Writes the library's list of the kind to a binary list file; a refused save shows its
// message with errorRow. False after the message of what failed.
bool EdSaveLibraryListFile(const QString& path, FileKind kind, int16_t errorRow);

// True when the path's extension is the CSV one (txt::EditorExtCsv), in any letter case.
bool EdIsCsvPath(const QString& path);
// Asks before an existing file is replaced: a read-only one is refused (txt::MsgReadOnly,
// the path), otherwise txt::MsgOverwriteFile with the file name, No refusing. True when
// writing may go on.
bool EdMayReplaceFile(const QString& path);

// The library round trip of a list editor's document, one for every kind: the rows are
// pushed to the list library and read back (either refused shows txt::MsgWriteError with
// the path), then written as a CSV file or a list file by the extension (EdIsCsvPath).
struct EdListFileSteps {
    std::function<bool()> push;
    std::function<bool()> readBack;
    std::function<bool(const QString&)> writeCsv;
    std::function<bool(const QString&)> writeList;
};
bool EdWriteListFile(const QString& path, const EdListFileSteps& steps);

// A CSV file's lines, separator and header; first is the first data line. Lines past the
// header and maxDataLines + 1 data lines are not read (more is then set). False after the
// message of a missing separator or a refused header, or txt::MsgCsvLineCount for a file
// larger than those lines can be (CsvLargestFile); CsvLineFailure when the file cannot be
// read at all (also when it is no regular file).
struct EdCsvHead {
    QStringList lines;
    QString separator, name, description;
    int16_t first = 0;
    bool more = false;
};
bool EdReadCsvHead(const QString& path, EdCsvHead& head, qsizetype maxDataLines);

// Reads a list's CSV file: its header into name and description, then its head with the
// data lines to readData, whose result is the reading's. A missing file and a refused
// header show their messages and give false; a file that cannot be read at all, or a line
// that readData cannot make sense of (CsvLineFailure), shows txt::MsgCsvReadError with the
// file's name and gives false.
bool EdReadCsvListFile(const QString& path, qsizetype maxDataLines, QString& name, QString& description,
                       const std::function<bool(const EdCsvHead&)>& readData);
