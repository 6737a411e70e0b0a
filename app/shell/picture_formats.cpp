/*
 * A fixed table of picture formats, with two linear lookups that return a pointer into it.
 */
#include "shell/picture_formats.h"

#include "shell/text_service.h"
#include "text_ids.h"

#include <algorithm>

namespace {

// The row order is the Save As order. openPosition gives the open dialog's order separately: BMP
// 1, PNG 2, PCX 3, WMF 4.
constexpr PictureFileFormat kFormats[] = {
    {PictureBmp, txt::ExtBmp, txt::BmpFilesToOpen, 1, txt::BmpFilesToSave, txt::MsgLoadBmpError},
    {PicturePcx, txt::ExtPcx, txt::PcxFilesToOpen, 3, txt::PcxFilesToSave, txt::MsgLoadPcxError},
    {PicturePng, txt::ExtPng, txt::PngFilesToOpen, 2, txt::PngFilesToSave, txt::MsgLoadPngError},
    {PictureWmf, txt::ExtWmf, txt::WmfFilesToOpen, 4, txt::WmfFilesToSave, txt::MsgLoadWmfError},
};

}  // namespace

std::span<const PictureFileFormat> PictureFormats() { return kFormats; }

const PictureFileFormat* PictureFormatOfExtension(const QString& ext) {
    const auto* row = std::find_if(std::begin(kFormats), std::end(kFormats), [&](const PictureFileFormat& f) {
        // Each row's extension text is fetched and lowered on every comparison, and the match is
        // exact. The caller must therefore pass lower case with the dot, as in ".png".
        return ext == LangGetString(f.ext).toLower();
    });
    return row == std::end(kFormats) ? nullptr : row;
}

const PictureFileFormat* PictureFormatOf(int16_t format) {
    const auto* row = std::find_if(std::begin(kFormats), std::end(kFormats),
                                   [&](const PictureFileFormat& f) { return f.format == format; });
    return row == std::end(kFormats) ? nullptr : row;
}
