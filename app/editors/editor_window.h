#pragma once
// Pieces the list editor windows share: the name, description and file-type boxes above
// the grid, the caption rule, the button row, the buttons that check the focused field
// before they act, the questions about unsaved changes, and list files: which kind a path
// names, replacing one, and moving one between disk and the list library.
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

struct EdListHeader {
    QLabel *LbName, *LbDescr;
    QLineEdit *TbName, *TbDescr;  // at most 32 characters each
    QComboBox* CbExt;
    QGridLayout* layout;
};
EdListHeader EdMakeListHeader(QWidget* window);
// The same, handing each box to the window's member for it; returns the layout.
QGridLayout* EdMakeListHeader(QWidget* window, QLabel*& LbName, QLabel*& LbDescr, QLineEdit*& TbName,
                              QLineEdit*& TbDescr, QComboBox*& CbExt);

// The caption text alone, or followed by " - " and the suffix.
QString EdCaption(uint32_t captionId, const QString& suffix);

// Makes the buttons in the order given, named by their object names, in one row.
struct EdNamedButton {
    QPushButton** button;
    const char* name;
};
QHBoxLayout* EdMakeButtonRow(QWidget* window, std::initializer_list<EdNamedButton> buttons);

// Gives each button its text and, as its help topic, the id that follows the text's.
void EdApplyButtonTexts(std::initializer_list<std::pair<QPushButton*, uint32_t>> buttons);

// Before the list is replaced: true to go on, that is no changes, No, or Yes and a save
// that succeeded.
bool EdAskSaveChanges(const std::function<bool()>& save);
// Before the window closes: true to close, that is no changes, No, or Yes and a save that
// succeeded; Cancel stays.
bool EdQueryUnloadChanges(const std::function<bool()>& save);
// Reads the file the window was opened for, or starts a new list without one; the result
// counts as unchanged. False, with the path forgotten, when the file could not be read.
bool EdOpenStartFile(const std::function<bool(const QString&)>& read, const std::function<void()>& newList);

// A button whose click first checks the window's focused field; a click that a refused
// field stopped does nothing.
void EdCheckedCommand(QWidget* window, QPushButton* button, std::function<void()> fn);

// True when the text holds no comma, semicolon or quote; otherwise their message, false.
bool EdCheckFreeOfCsvDelimiters(const QString& text);

// The folder a list is saved into, asked with the title naming the file by the upper-cased
// list name and the file-type box's text; "" when cancelled.
QString EdAskSaveFolder(QWidget* window, const QString& name, const QString& extension);

// Tells why a file could not be read: it is missing, or 12819 with its name.
void EdReportUnreadableFile(const QString& path);

// Clears the library's list and loads the file into it (clear and load are exports taking
// the error code and, for load, the path); false with the message of what failed.
bool EdLoadListFileIntoLibrary(const QString& path, int16_t (*clear)(), int16_t (*load)(const char** path));

// Writes the library's list to a binary list file (save is the export taking the path); a
// refused save shows its message with errorRow. False after the message of what failed.
bool EdSaveLibraryListFile(const QString& path, int16_t (*save)(const char** path), int16_t errorRow);

// True when the path's extension is the CSV one (text 10747), in any letter case.
bool EdIsCsvPath(const QString& path);
// Asks before an existing file is replaced: a read-only one is refused (12728, the
// path), otherwise 12734 with the file name, No refusing. True when writing may go on.
bool EdMayReplaceFile(const QString& path);

// A CSV file's lines, separator and header; first is the first data line. Lines past the
// header and maxDataLines + 1 data lines are not read (more is then set). False after the
// message of a missing separator or a refused header; CsvLineFailure when the file cannot
// be read at all (also when it is no regular file).
struct EdCsvHead {
    QStringList lines;
    QString separator, name, description;
    int16_t first = 0;
    bool more = false;
};
bool EdReadCsvHead(const QString& path, EdCsvHead& head, qsizetype maxDataLines);
