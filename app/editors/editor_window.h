#pragma once
// Pieces the suppress list and k-factor editor windows share: the name, description and
// file-type boxes above the grid, the caption rule, the buttons that check the focused
// field before they act, and loading a binary list file into the list library.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QComboBox;
class QGridLayout;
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

// The caption text alone, or followed by " - " and the suffix.
QString EdCaption(uint32_t captionId, const QString& suffix);

// A button whose click first checks the window's focused field; a click that a refused
// field stopped does nothing.
void EdCheckedCommand(QWidget* window, QPushButton* button, std::function<void()> fn);

// Clears the library's list and loads the file into it (clear and load are exports taking
// the error code and, for load, the path); false with the message of what failed.
bool EdLoadListFileIntoLibrary(const QString& path, int16_t (*clear)(), int16_t (*load)(const char** path));

// A CSV file's lines, separator and header; first is the first data line. False after the
// message of a missing separator or a refused header; CsvLineFailure when the file cannot
// be read at all.
struct EdCsvHead {
    QStringList lines;
    QString separator, name, description;
    int16_t first = 0;
};
bool EdReadCsvHead(const QString& path, EdCsvHead& head);
