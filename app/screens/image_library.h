#pragma once
// The calls into the image library, bound by name (shell/library_bindings.h) and typed from
// its public header; a missing library or export answers with a failure status.
#include <QString>

#include <cstdint>

#include "gdi/gdi.h"
#include "pixlor.h"
#include "shell/library_bindings.h"

// The image library's file, as LibCheckLoad takes it.
inline constexpr const char* kImageLibrary = libs::fileOf(libs::Library::Pixlor);

namespace pixlor_calls {

int16_t getFileInfo(const QString& path, ImgFileInfo& info);
int16_t pngToDc(const QString& path, gdi::HDC dc);
int16_t dcToPng(const QString& path, gdi::HDC dc, int16_t height, int16_t width);
int16_t pcxToMem(const QString& path, int16_t& width, int16_t& height);
int16_t memToDc(gdi::HDC dc, int16_t mode, int32_t* progress);
int16_t dcToPcx(const QString& path, gdi::HDC dc, int16_t width, int16_t height, int16_t mode, int32_t* progress);

}  // namespace pixlor_calls
