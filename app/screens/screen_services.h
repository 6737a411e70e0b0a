#pragma once
// What the shell needs of the screen windows, viewers and printing. The [Print] and
// [Screen] settings live here as records filled by PrnLoadSettings / ScLoadSettings and
// written by PrnSaveSettings / ScSaveSettings (IniReadAll and IniWriteAll call them); the
// screen windows and printing read and change the records. The window operations are
// declared for their callers and come with the screen windows.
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

// Screen-window kinds and the operations the shell calls (defined with the screen windows).
enum WindowKind : int16_t { WindowFree = 0, WindowSweep = 1, WindowScreen = 2 };
inline constexpr int kMaxScreenWindows = 200;

void WinInitTable();
bool WinCloseAllAsk();
void GlbDeleteNumberedFiles(const QString& folder, const QString& name, const QString& extension);
int16_t WinActiveIndex();
bool WinIsValidIndex(int16_t index);
bool WinIsUsed(int16_t index);
int16_t WinCountKind(int16_t kind);
bool WinIsNotMaximized(int16_t index);
bool WinDescrVisible(int16_t index);
bool WinIsDefaultSize(int16_t index);
bool WinAnyMinimized();
bool WinAnyNotMinimized();
void WinEnableClose(int16_t index, bool enabled);
void WinBringToFront(int16_t index);
void WinAutoArrange();
bool WinIsAppActive();
bool WinIsMainActive();
void WinSelect(int16_t index);
void WinUpdateDescr(int16_t index);
void WinRefresh(int16_t index);
void WinCloseWindow(int16_t index);
void WinCloseActive();
void WinCopyGraphics();
void WinToggleDescr();
void WinAutotile();
void WinCloseAll();
void WinDefaultSize();
void WinArrange(int16_t mode);
void WinTipsTimer();
void PpPageSetup();
void PrnPrintSetup();
void PrvShowPrintPreview();
void PrnPrint(int16_t mode);
void ScDisplayScreen();
void DescrOptions();
void ColorOptions();
QString DescrCutLines(const QString& text, int16_t lineLength);
bool ImgLoadBmp(const QString& path, bool& firstOfSeries);
bool ImgLoadPng(const QString& path, bool& firstOfSeries);
bool ImgLoadPcx(const QString& path, bool& firstOfSeries);
bool ImgLoadWmf(const QString& path, bool& firstOfSeries);
bool ImgSaveBmp(const QString& path, int16_t index);
bool ImgSavePng(const QString& path, int16_t index);
bool ImgSavePcx(const QString& path, int16_t index);
bool ImgSaveWmf(const QString& path, int16_t index);
