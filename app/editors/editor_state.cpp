/*
 * Defines the state the list editors share and the two setup steps an editor takes before its
 * window loads: EdReadValueLimits fills ValueLimits from the list library's getters, and
 * EdSetEditorKind makes the kind current and fills EditorKind from the kind table.
 */
#include "editors/editor_state.h"

#include "editors/list_library.h"
#include "instrument/file_kinds.h"
#include "shell/list_kinds.h"
#include "shell/text_service.h"

#include <algorithm>

bool EditorDataChanged = false;
EditorKindType EditorKind;
QString NewKFactorFile;
QString NewCorrectionSetFile;
ValueLimitsType ValueLimits;
MemoryItemType MemoryItemEdit;

namespace {

// When fn tests false, the field keeps what it held, zero before any read; the error code fn
// writes into err is dropped.
template <class Fn, class T>
void readLimit(Fn fn, T& value) {
    if (fn) {
        int16_t err = 0;
        fn(&err, &value);
    }
}


}  // namespace

// Pastes the getter's name into the binding and the field's name into ValueLimits, so each line
// reads one limit.
#define READ_LIMIT(name, field) readLimit(LUMIVO_BIND(Dorvane, name), ValueLimits.field)

void EdReadValueLimits() {
    READ_LIMIT(GetMinFrequencyApplication, MinFrequencyApplication);
    READ_LIMIT(GetMaxFrequencyApplication, MaxFrequencyApplication);
    READ_LIMIT(GetMinAntennaConverterOffset, MinAntennaConverterOffset);
    READ_LIMIT(GetMaxAntennaConverterOffset, MaxAntennaConverterOffset);
    READ_LIMIT(GetMinKFactorLevel, MinKFactorLevel);
    READ_LIMIT(GetMaxKFactorLevel, MaxKFactorLevel);
    READ_LIMIT(GetMinSquelchLevel, MinSquelchLevel);
    READ_LIMIT(GetMaxSquelchLevel, MaxSquelchLevel);
    READ_LIMIT(GetMinDfSquelchLevel, MinDfSquelchLevel);
    READ_LIMIT(GetMaxDfSquelchLevel, MaxDfSquelchLevel);
    READ_LIMIT(GetMinDfMeasTimeInSec, MinDfMeasTimeInSec);
    READ_LIMIT(GetMaxDfMeasTimeInSec, MaxDfMeasTimeInSec);
    READ_LIMIT(GetMinAntennaNr, MinAntennaNr);
    READ_LIMIT(GetMaxAntennaNr, MaxAntennaNr);
    READ_LIMIT(GetMinAntennaCode, MinAntennaCode);
    READ_LIMIT(GetMaxAntennaCode, MaxAntennaCode);
    READ_LIMIT(GetMinNorthOffset, MinNorthOffset);
    READ_LIMIT(GetMaxNorthOffset, MaxNorthOffset);
    READ_LIMIT(GetMinAntennaBitPattern, MinAntennaBitPattern);
    READ_LIMIT(GetMaxAntennaBitPattern, MaxAntennaBitPattern);
    READ_LIMIT(GetMaxAntennasIncluded, MaxAntennasIncluded);
    READ_LIMIT(GetMinMemoryNr, MinMemoryNr);
    READ_LIMIT(GetMaxMemoryNr, MaxMemoryNr);
}

#undef READ_LIMIT

// An unknown kind still becomes EditorKind.Kind, with MaxEntries 0 and an empty extension.
void EdSetEditorKind(int16_t kind) {
    ModFileInit(kind);
    const ListKind* list = ListOf(kind);
    EditorKind.MaxEntries = list ? list->editorMaxEntries : 0;
    // Lower-cased here, so EdOpenFilter and the window's file types can change the case as they
    // need.
    EditorKind.Extension = list ? LangGetString(list->extensionId).toLower() : QString();
    EditorKind.Kind = kind;
}
