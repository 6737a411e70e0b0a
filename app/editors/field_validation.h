#pragma once
// A field is checked when the focus leaves it for another control of its window, and a
// field whose check refuses keeps the focus. Controls marked with EdSkipValidation (Cancel,
// Help, Delete) take the focus without checking the field being left; so do other windows
// (a menu, help, a message). Such a field stays the window's pending one: its text is taken
// when the focus next enters another field of the window, or by EdValidateFocused, which
// every command that acts on a row, every page move and the question to save run first.
#include <functional>

class QLineEdit;
class QString;
class QWidget;

using FieldCheck = std::function<bool()>;

void EdValidateOnLeave(QWidget* field, FieldCheck check);
void EdSkipValidation(QWidget* control);
// The one step before a command acts: takes the window's pending field, then its focused
// one (also while another window is active), running their checks; true when they accept
// or have none. A refusal keeps the focus in the refused field.
bool EdValidateFocused(QWidget* window);
// True once when the last refusal kept the focus from this control, whose click then
// does nothing, as a refused check stops the click that would have left the field.
bool EdTakeRefusal(QWidget* control);

// The characters a file holds one byte each: the list files and their CSV files take
// Windows-1252, the correction set's blocks the first 256 code points.
enum class FileCodePage { Windows1252, Latin1 };
// A text field of a list keeps only what the list's files hold, as the text goes in, typed,
// pasted or set: a run of tabs and line breaks becomes one blank, other control characters
// go, and a character the code page cannot hold becomes "?", as the files would store it.
void EdKeepFileText(QLineEdit* box, FileCodePage codePage = FileCodePage::Windows1252);
// The text as such a field keeps it.
QString EdFileText(const QString& text, FileCodePage codePage = FileCodePage::Windows1252);
