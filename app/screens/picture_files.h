#pragma once
// Picture files: BMP, WMF, PNG and PCX files opened as screen windows, and screen windows
// written as those files. BMP and WMF go through the picture loader and saver of the gdi
// layer, PNG and PCX through the image library. Every writer reports its failure and
// leaves the old file as it was; a window counts as saved only when its file was written.
#include <QString>

#include <cstdint>

#include "pixlor.h"
#include "shell/picture_formats.h"

class PictureBox;

// True when a window shows the picture.
bool ImgLoadPicture(const QString& path, PictureFormat format, int16_t subKind);
bool ImgLoadBmp(const QString& path, int16_t subKind);
bool ImgLoadPcx(const QString& path, int16_t subKind);
bool ImgLoadPng(const QString& path, int16_t subKind);
bool ImgLoadWmf(const QString& path, int16_t subKind);

// True when the file was written; only then is the window no longer modified.
bool ImgSaveBmp(const QString& path, int16_t index);
bool ImgSavePcx(const QString& path, int16_t index);
bool ImgSavePng(const QString& path, int16_t index);
bool ImgSaveWmf(const QString& path, int16_t index);

// Decoders: 0 when the picture box holds the picture.
int16_t ImgDecodeBmp(const QString& path, PictureBox& box);
int16_t ImgDecodeWmf(const QString& path, PictureBox& box);
// Sizes the box to the picture and draws the PNG into it over the window's background colour;
// the library's status (0 success), -1 when the library cannot be reached.
int16_t ImgDecodePng(const QString& path, PictureBox& box, int16_t index, const ImgFileInfo& info);
int16_t ImgDecodePcx(const QString& path, PictureBox& box, int16_t index);

// Writers of the box's drawing area: true when the file was written, else their message.
bool ImgWriteBmp(PictureBox& box, const QString& path);
bool ImgWriteWmf(PictureBox& box, const QString& path);
bool ImgWritePng(PictureBox& box, const QString& path);
bool ImgWritePcx(PictureBox& box, const QString& path);

void ImgSetPictureDate(int16_t index, const QString& path);
