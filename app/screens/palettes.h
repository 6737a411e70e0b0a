#pragma once
// Colour palettes of the screen windows: each window is drawn in colour or in black and
// white, and takes its pane colours from its screen slot; the defaults for new windows are
// the [Screen] record of the settings file (ScreenSettings), which every change follows.
#include <QString>

#include <cstdint>

enum PaletteNumber : int16_t { PaletteColour = 0, PaletteBlackWhite = 1 };
enum ColourCode : int16_t { ColourBackground = 0, ColourForeground = 1, ColourCode2 = 2, ColourText = 3 };

// The print preview's black-and-white flag, kept equal to the chosen palette.
extern bool PreviewBlackWhite;

int32_t ScColour(int16_t index, int16_t code);
int32_t ScBackColour(int16_t index);
int32_t ScTextColour(int16_t index);
void ScSetColour(int32_t colour, int16_t index, int16_t code, bool redraw);
void ScSetPalette(int16_t palette, int16_t index, bool redraw);
void ColorOptions();
void ScPaletteDialog();
