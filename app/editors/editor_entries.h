#pragma once
// The list editors as the shell reaches them: main() enters them all in the editor column of
// the kind table with EdRegisterListEditors, and EdShowEditor(kind, path) opens one.
#include "shell/entry_points.h"

// The editor of the kind; nullptr for a kind without one.
ListEditor* edListEditor(FileKind kind);
// Enters every list editor in the kind table's editor column (RegisterEditor).
void EdRegisterListEditors();
