#pragma once
// The one table of picture formats: a row per format with its code, its extension and the
// texts the open dialog, Save As, the conversion dialog and the loader's message show for
// it. The File menu, the drop test and the conversion dialog read the rows; the screen
// windows keep each format's reader and writer beside its code (screens/picture_files.cpp).
// A new format is a new row, its reader and writer, and its texts.
#include <QString>

#include <cstdint>
#include <span>

// The format code of the picture loader. The image library's header test answers a file it
// cannot read with the code of the format it took the file for.
enum PictureFormat : int16_t { PictureBmp = 1, PicturePcx = 2, PicturePng = 3, PictureWmf = 4 };

struct PictureFileFormat {
    PictureFormat format;
    uint32_t ext;        // ".bmp", matched in any letter case
    uint32_t openLabel;  // its entry in the open dialog's filter
    int openPosition;    // the open dialog lists the formats by this number
    uint32_t saveLabel;  // its entry in Save As and in the conversion dialog
    uint32_t loadError;  // the file is no picture of this format that can be read
};

// Every row, in the order of Save As and the conversion dialog.
std::span<const PictureFileFormat> PictureFormats();
// The row of a lower-case extension with its dot (FileExtension); null when none.
const PictureFileFormat* PictureFormatOfExtension(const QString& ext);
// The row of a format code; null for a code outside the table.
const PictureFileFormat* PictureFormatOf(int16_t format);
