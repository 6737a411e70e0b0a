#pragma once
// Editing pictures on the preview's page with the mouse and the keyboard: what lies under
// a point, the gesture that moves a picture or one of its eight handles, its limits (the
// margins, 8 pixels at least, the aspect ratio of screen pictures), the dotted rubber band
// while it runs, and the commit that turns the result into the picture's placement.
#include <cstdint>

#include "screens/preview_pages.h"

// The part of the selected picture that a gesture moves: 0 none, 1..8 the handles from the
// top edge clockwise to the top-left corner, 9 the whole picture.
struct PreviewGesture {
    int16_t DragState = 0;
    int16_t AnchorX = 0, AnchorY = 0;
    bool OutlineHidden = true;
    bool KeyGestureIdle = true;
    int16_t PointerShape = 0;  // a Qt::CursorShape
};
PreviewGesture& PrvGesture();

bool PrvHitRect(int16_t x, int16_t y, const PrintRectType& r);
int16_t PrvPictureAt(int16_t x, int16_t y, int16_t page);
int16_t PrvHandleAt(int16_t picture, int16_t x, int16_t y, int16_t page);
int16_t PrvPointerFor(int16_t dragState);
bool PrvClampDelta(int16_t& dx, int16_t& dy, int16_t page);
void PrvResizeStep(int16_t dx, int16_t dy, int16_t page);
void PrvDrawRubberBand(int16_t dragState, const PrintRectType& r);
bool PrvDragStep(int16_t& dx, int16_t& dy, int16_t page);
void PrvCommitDrag(int16_t page);
void PrvStepSelection(int16_t delta, int16_t page);

// The page view's mouse and the dialog's keys. Key is a Qt::Key; the modifiers are
// Qt::KeyboardModifiers. True when the key was used.
void PrvMouseDown(double x, double y, int16_t page);
void PrvMouseMove(double x, double y, bool buttonDown, int16_t page);
void PrvMouseUp(int16_t page);
bool PrvArrowKey(int key, int modifiers, int16_t page);
void PrvModifierReleased(int key, int16_t page);
