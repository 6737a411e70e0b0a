#pragma once
// The list kinds of the program by their file kind code.
#include <cstdint>

using FileKind = int16_t;

namespace filekind {
inline constexpr FileKind Antenna = 1;
inline constexpr FileKind Kfactor = 2;
inline constexpr FileKind Memory = 3;
inline constexpr FileKind Suppress = 4;
inline constexpr FileKind ScreenShot = 5;
inline constexpr FileKind CorrectionSet = 6;
inline constexpr FileKind Invalid = 7;
}  // namespace filekind
