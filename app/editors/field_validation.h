#pragma once
// A field is checked when the focus leaves it for another control of its window, and a
// field whose check refuses keeps the focus. Controls marked with EdSkipValidation (Cancel,
// Help, Delete) take the focus without checking the field being left; so do other windows
// (a menu, help, a message). Such a field stays the window's pending one: its text is taken
// when the focus next enters another field of the window, or by EdValidateFocused, which
// every command that acts on a row, every page move and the question to save run first.
#include <functional>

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
