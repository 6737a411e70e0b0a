#pragma once
// The panes below a screen window's picture: the description, a text of at most ten lines in
// a fixed-pitch font sized so that the window's line width in characters fills the window,
// stored in the window's record as typed (without trailing blanks); and the status pane,
// which exists on the form but stays hidden. Options > Description sets the line width.
#include <QString>
#include <QStringList>

#include <cstdint>

class MfScreen;
class QPlainTextEdit;

// The change handler of the description box: stores the text, or undoes an eleventh line.
void DescrChanged(MfScreen* form);

void DescrUpdate(int16_t index);
void DescrShow(int16_t index);
void DescrHide(int16_t index);
void DescrFitFont(int16_t index, int32_t width);
int32_t DescrPaneHeight(int16_t index);
void DescrPlacePane(int16_t index);
void DescrFitFormHeight(int16_t index);
void DescrApplyColours(int16_t index);
int32_t DescrLineCount(int16_t index);
int32_t DescrLineHeight(int16_t index);
QStringList DescrGetLines(const QPlainTextEdit* box);
QString DescrCutLines(const QString& text, int16_t lineLength);
void SstUpdate(int16_t index);
void SstHide(int16_t index);
void SstApplyColours(int16_t index);
inline int32_t SstHeight(int16_t) { return 0; }
int32_t SstLineCount(int16_t index);
inline int32_t SstDraw(int16_t) { return 0; }
void DescrOptions();
