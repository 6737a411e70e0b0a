#pragma once
// What the shell needs of the list editors: EdShowEditor(kind) opens the editor of a
// file kind (1 antenna list, 2 k-factor table, 3 memory list, 4 suppress list,
// 6 correction set) modally inside an action bracket; it opens EditorFilePath. Any other
// kind does nothing. Defined with the editors. The correction set editor hooks itself for
// the mouse wheel with MwHook (utilities.h) and answers through an invokable
//   Q_INVOKABLE void MouseWheel(int keys, int delta, int x, int y);
#include <cstdint>

void EdShowEditor(int16_t& kind);
