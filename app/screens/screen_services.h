#pragma once
// The screen windows' settings: [Screen] lives here as a record filled by ScLoadSettings
// and written by ScSaveSettings; [Print] fills the current page record of PrintPages
// (margins, layout slots), PrintBorder, PrintTitle and the preview's size. IniReadAll and
// IniWriteAll reach them through the entry points registered by ScRegisterEntryPoints.
#include "shell/entry_points.h"

#include <QString>

#include <cstdint>

class QWidget;

// Size and state of the print preview window, kept in [Print].
extern float PreviewWidth, PreviewHeight;
extern bool PreviewMaximized;

struct ScreenSettingsType {
    uint8_t ViewDescr = 0;
    int32_t ColBg = 0xFFFFFF, ColFg = 0, ColMg = 0xFFFFFF, ColTx = 0;
    int16_t PalNr = 0;
};

extern ScreenSettingsType ScreenSettings;

void PrnLoadSettings(const QString& file);
void PrnSaveSettings(const QString& file);
void ScLoadSettings(const QString& file);
void ScSaveSettings(const QString& file);

// Screen-window kinds.
enum WindowKind : int16_t { WindowFree = 0, WindowSweep = 1, WindowScreen = 2 };

// Registers what the screen windows hand the shell (the window table, picture files and
// printing) with the shell's registration point: main() at start-up, tests for their
// lifetime. False restores the shell's defaults.
void ScRegisterEntryPoints(bool registered);
