#pragma once
// The calls into the image library, bound by name (shell/library_bindings.h) and typed from
// its public header; a missing library or export answers with a failure status.
#include <QString>

#include <cstdint>

#include "gdi/gdi.h"
#include "pixlor.h"

namespace pixlor_calls {

int16_t getFileInfo(const QString& path, ImgFileInfo& info);
int16_t pngToDc(const QString& path, gdi::HDC dc);

}  // namespace pixlor_calls
