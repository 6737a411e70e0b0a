#pragma once
// Text service: the program's one door to the string table of libVoxlin.so.
// Usage: LangGetString(id) for a caption or message text ("" for a missing id);
// LangGetString1/2 fill "%s" places; LangGetStringDef keeps a default for a missing id.
// Every result has the product placeholders "@1".."@5" expanded (also inside argument
// texts); "@3" is the connection's instrument prefix (entry_points.h), txt::NoInstrumentPrefix
// without one. In a form's language set-up call LangApplyControl(widget, id) per control and
// LangApplyForm(form, layoutId, captionId) once. Nothing is cached: each call asks the
// library again. Texts cross the library boundary as Windows-1252 bytes, converted here.
#include "shell/library_bindings.h"

#include <QString>

#include <cstdint>

class QWidget;

QString LangGetString(uint32_t id);
QString LangGetString1(uint32_t id, const QString& arg1);
QString LangGetString2(uint32_t id, const QString& arg1, const QString& arg2);
QString LangGetStringDef(uint32_t id, const QString& defaultText);
QString LangExpandPlaceholders(const QString& text);

// A caption as read or shown without access keys: a single "&" marks the key and goes,
// "&&" is a literal "&".
QString LangCaptionAsPlainText(const QString& caption);

// Sets the control's text by its kind and adds the layout deltas of id + 10000 (twips).
void LangApplyControl(QWidget* control, uint32_t id);
// Caption from captionId (kept when missing); the form moves by the deltas of layoutId + 10000.
void LangApplyForm(QWidget* form, uint32_t layoutId, uint32_t captionId);

// Fixed three-line text shown when a support library cannot be loaded (no table needed).
QString LangLibraryMissingText(const QString& libraryFileName);

// Layout deltas of a string id as the library parses them: count (0..4) and values.
int LangCtrlSize(uint32_t id, int32_t values[4]);

// Tests stand in for the library's layout texts (the shipped table holds none); null restores.
using CtrlSizeSourceFn = int (*)(uint32_t id, int32_t values[4]);
void LangSetCtrlSizeSourceForTest(CtrlSizeSourceFn fn);

// File name of the string library in the program folder.
inline constexpr const char* kStringLibraryFile = libs::fileOf(libs::Library::Voxlin);
