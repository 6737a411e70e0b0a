#pragma once
// Fennick: the general support library's exported functions.
// Movable element blocks are named by 32-bit handle ids from one table in the process,
// so the program, Fennick and Trazel all see the same blocks; 0 means "no block".
// Text comes in as ANSI (Windows-1252) C text; BSTRs made here hold ANSI bytes unless
// a unicode flag asks for UTF-16, and belong to the caller.
#include <cstdint>

#include "lumivo_export.h"

using BSTR = char16_t*;
using GenElemsHandle = uint32_t;

// ---- movable element blocks (0 success, -1 failure) ----

// Block of max(count, 1) * size bytes rounded up to a power of two (at most 2^30).
// With realloc set an existing block is resized keeping its contents; otherwise a
// block of exactly that size is kept as it is and any other one replaced by a new one.
LUMIVO_EXPORT int16_t GenElemsAlloc(GenElemsHandle* ph, int32_t count, int16_t size, int16_t realloc);
LUMIVO_EXPORT int16_t GenElemsAllocDbl(GenElemsHandle* ph, int32_t count, int16_t realloc);
LUMIVO_EXPORT int16_t GenElemsFree(GenElemsHandle* ph);
// Address of the block until the matching unlock; null for no block.
LUMIVO_EXPORT void* GenElemsLock(GenElemsHandle* ph);
LUMIVO_EXPORT int16_t GenElemsUnlock(GenElemsHandle* ph);
// Copies count * size bytes between block starts; -1 when either block is too small.
LUMIVO_EXPORT int16_t GenElemsCopy(GenElemsHandle* src, GenElemsHandle* dst, int32_t count, int16_t size);
// Element access; an index outside the block reads 0 and writes nothing (-1).
LUMIVO_EXPORT int32_t GenElemsLongGet(GenElemsHandle* ph, int32_t index);
LUMIVO_EXPORT int16_t GenElemsLongSet(GenElemsHandle* ph, int32_t index, int32_t value);
LUMIVO_EXPORT double GenElemsDblGet(GenElemsHandle* ph, int32_t index);
LUMIVO_EXPORT int16_t GenElemsDblSet(GenElemsHandle* ph, int32_t index, double value);

// ---- text marshalling ----

// New BSTR from C text (null reads as empty). unicode 0 keeps the bytes; otherwise
// Windows-1252 becomes UTF-16. A given variable has its old BSTR freed and gets the new one.
LUMIVO_EXPORT BSTR GenCtoBstr(const char* text, BSTR* var, int16_t unicode);
LUMIVO_EXPORT BSTR GenCtoBstrLen(const char* text, BSTR* var, int32_t byteLen, int16_t unicode);
// C text from a BSTR; a null destination gets a new buffer to free with GenCstrFree.
// A given destination must hold the BSTR's length plus the terminator.
LUMIVO_EXPORT char* GenBtoCstr(BSTR s, char* dest, int16_t unicode);
LUMIVO_EXPORT void GenCstrFree(char* s);
// Copies len bytes into block h (the handle itself) at offset: 0, or 1 when it does not fit.
LUMIVO_EXPORT int16_t GenVbStrToGlobal(GenElemsHandle h, int32_t offset, const void* src, int32_t len);

// ---- files and paths ----

// Splits an ANSI path ("/" and "\" both separate) into drive ("C:"), folder (with its
// trailing separator), name and extension (with its dot), each a new ANSI BSTR stored in
// its variable. The variables' previous values are not freed: they stay the caller's.
LUMIVO_EXPORT void GenSplitPath(BSTR path, BSTR* drive, BSTR* dir, BSTR* name, BSTR* ext);
// Last modification in local time (month 1..12): 0, or -1 with outputs untouched.
LUMIVO_EXPORT int16_t GenFileDateAndTime(const char* path, int16_t* year, int16_t* month, int16_t* day,
                                         int16_t* hour, int16_t* minute, int16_t* second);

// ---- dates (days since 30 December 1899, time of day as the fraction) ----

LUMIVO_EXPORT double GenCDTTD(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute,
                              int32_t second);
// Date text year, month, day and time text hour, minute, second: digit runs each ended by one
// separator; years below 80 are 20xx, below 100 19xx.
LUMIVO_EXPORT double GenStrToDate(const char* date, const char* time);
LUMIVO_EXPORT double GenStrToDateC(const char* date, const char* time);
// Day, month, year, hour, minute and an optional second in one text.
LUMIVO_EXPORT double GenPngStrToDateC(const char* text);
// Locale short date ("%x") and time ("%X") into buf of size bytes; returns the length.
LUMIVO_EXPORT int32_t GenDateShortDate(double date, char* buf, int32_t size);
LUMIVO_EXPORT int32_t GenDateLongTime(double date, char* buf, int32_t size);
// "HHMMSS" and "YYYYMMDD"; buf holds 7 and 9 bytes.
LUMIVO_EXPORT int32_t GenDate_HHMMSS(double date, char* buf);
LUMIVO_EXPORT int32_t GenDate_YYYYMMDD(double date, char* buf);

// ---- big-endian readers: read at *cursor and advance it ----

LUMIVO_EXPORT int16_t GenGetUnsigned1Byte(const uint8_t** cursor);
LUMIVO_EXPORT int16_t GenGetSigned1Byte(const uint8_t** cursor);
LUMIVO_EXPORT uint16_t GenGetUnsigned2Byte(const uint8_t** cursor);
LUMIVO_EXPORT int16_t GenGetSigned2Byte(const uint8_t** cursor);
LUMIVO_EXPORT uint32_t GenGetUnsigned4Byte(const uint8_t** cursor);
LUMIVO_EXPORT int32_t GenGetSigned4Byte(const uint8_t** cursor);
LUMIVO_EXPORT double GenGetDouble8Byte(const uint8_t** cursor);
// Signed 16-bit mantissa and signed 8-bit exponent as "<m>E<e>" into out (12 bytes suffice).
LUMIVO_EXPORT int32_t GenGetFloatString(const uint8_t** cursor, char* out);
LUMIVO_EXPORT double GenGetDouble(const uint8_t** cursor);
LUMIVO_EXPORT int32_t GenGetDigits(const uint8_t** cursor, char* buf, int32_t n);
LUMIVO_EXPORT uint8_t GenBinStrToByte(const uint8_t* p);
LUMIVO_EXPORT uint16_t GenBinStrToUint(const uint8_t* p);
LUMIVO_EXPORT uint32_t GenBinStrToUlong(const uint8_t* p);
LUMIVO_EXPORT float GenBinStrToSingle(const uint8_t* p);

// ---- window helpers ----

// Dispatches the events waiting on the calling thread; 1 when any were, else 0.
LUMIVO_EXPORT int32_t GenDoEvents();
// The top-level window (a QWindow) at a screen point; null when there is none.
LUMIVO_EXPORT void* GenWindowFromPoint(int32_t x, int32_t y);
LUMIVO_EXPORT int32_t GenSwapBits(int32_t value);
// a rounded to the nearest multiple of b, halves away from zero; 0 when b is 0.
LUMIVO_EXPORT double GenMultiple(double a, double b);
LUMIVO_EXPORT void VbLoad();

// ---- Save As dialog ----

// owner: the owner QWidget or null.
// Filter: "description|pattern|description|pattern..." (patterns of one type joined by ";").
// Flags: 0x2 asks before overwriting, 0x10 shows a Help button. Returns the chosen path as a
// new ANSI BSTR, its type's extension added when typed without one; null on cancel.
LUMIVO_EXPORT BSTR GenFileSaveDlg(void* owner, const char* title, const char* filter, int16_t filterIndex,
                                  int32_t flags, const char* helpFile, int16_t helpContext,
                                  const char* initialFolder, const char* initialFile);
