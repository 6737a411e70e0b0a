#pragma once
// A field is checked when the focus leaves it for another control of its window, and a
// field whose check refuses keeps the focus. Controls marked with EdSkipValidation (Cancel,
// Help, Delete) take the focus without checking the field being left. A command that moves
// on its own (a key in a grid, OK) first asks EdValidateFocused.
#include <functional>

class QWidget;

using FieldCheck = std::function<bool()>;

void EdValidateOnLeave(QWidget* field, FieldCheck check);
void EdSkipValidation(QWidget* control);
// Runs the check of the window's focused field; true when it accepts or has no check.
bool EdValidateFocused(QWidget* window);
// The field of the window the user typed in last: the focused one, or, when the focus sits
// on a control that skips the check, the field left for it; null for none. Found before a
// question takes the focus, and taken (its check run, a refusal keeping the focus there)
// with EdTakeField before the answer acts.
QWidget* EdFieldTyped(QWidget* window);
bool EdTakeField(QWidget* field, QWidget* window);
// True once when the last refusal kept the focus from this control, whose click then
// does nothing, as a refused check stops the click that would have left the field.
bool EdTakeRefusal(QWidget* control);
