#pragma once
// Window and control geometry is stored in twips, at 15 twips to a screen pixel.
inline constexpr int kTwipsPerPixel = 15;
