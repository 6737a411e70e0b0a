#pragma once
// The list editors as the shell reaches them: main() enters each one in the editor column
// of the kind table with RegisterEditor, and EdShowEditor(kind, path) opens it.
#include "shell/entry_points.h"

// The memory list editor (kind 3).
ListEditor& edMemoryEditor();
// The antenna list editor (kind 1).
ListEditor& edAntennaEditor();
// The suppress list editor (kind 4).
ListEditor& edSuppressEditor();
// The k-factor table editor (kind 2).
ListEditor& edKfactorEditor();
// The correction set editor (kind 6).
ListEditor& edCorrectionSetEditor();
