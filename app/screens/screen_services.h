#pragma once
// The screen windows' settings: [Print] and [Screen] live here as records filled by
// PrnLoadSettings / ScLoadSettings and written by PrnSaveSettings / ScSaveSettings, which
// IniReadAll and IniWriteAll reach through scEntryPoints(); the screen windows and
// printing read and change the records.
#include "shell/entry_points.h"

#include <QString>

#include <cstdint>

class QWidget;

struct PrintPictureSlot {
    bool Title = true;
    bool Border = true;
    float Left = -1, Top = -1, Width = -1, Height = -1;
    int32_t Type = 0;
    int32_t Order = 0;
};

struct PrintSettingsType {
    float PreviewWidth = 0, PreviewHeight = 0;
    bool PreviewMaximized = false;
    float PageBottom = 0, PageTop = 0, PageRight = 0, PageLeft = 0;
    bool Border = true;
    bool Title = true;
    PrintPictureSlot Pict[10];
};

struct ScreenSettingsType {
    uint8_t ViewDescr = 0;
    int32_t ColBg = 0xFFFFFF, ColFg = 0, ColMg = 0xFFFFFF, ColTx = 0;
    int16_t PalNr = 0;
};

extern PrintSettingsType PrintSettings;
extern ScreenSettingsType ScreenSettings;

void PrnLoadSettings(const QString& file);
void PrnSaveSettings(const QString& file);
void ScLoadSettings(const QString& file);
void ScSaveSettings(const QString& file);

// Screen-window kinds.
enum WindowKind : int16_t { WindowFree = 0, WindowSweep = 1, WindowScreen = 2 };

// What the screen windows hand the shell at start-up (printing and picture files not yet:
// the defaults of ScreenEntries answer for them).
ScreenEntries& scEntryPoints();
