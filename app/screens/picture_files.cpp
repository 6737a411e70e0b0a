/*
 * Opens BMP, PCX, PNG and WMF files in screen windows and writes a window's rendering out in those
 * formats. ImgLoadPicture finds the format's row in kCodecs, runs the header test, obtains a
 * window sized to the picture and hands that window's PbDefGraph box to the row's decoder; if the
 * decoder refuses, the window is closed again. Saving renders the window into the shared PbPrint
 * box and passes it to a writer; every writer except the WMF one clears the box's picture whatever
 * the result. StatusReady closes every path that has shown busy text.
 */
#include "screens/picture_files.h"

#include <QFileInfo>

#include "gdi/bitmap_file.h"
#include "gdi/metafile.h"
#include "screens/image_library.h"
#include "screens/picture_box.h"
#include "screens/picture_box_drawing.h"
#include "screens/screen_drawing.h"
#include "screens/screen_rendering.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/date_text.h"
#include "shell/library_bindings.h"
#include "shell/message_service.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "text_ids.h"

namespace {

// Ten single steps stand in for the platform loader and saver, which report no progress of their
// own.
constexpr int32_t kLoaderSteps = 10;

// The header test names the format it took an unreadable file for.
int16_t loadErrorId(int16_t status) {
    // PictureFormatOf gives null for a status with no format row; 0 then means no message, which
    // ImgLoadPicture tests before showing one.
    const PictureFileFormat* format = PictureFormatOf(status);
    return format ? int16_t(format->loadError) : int16_t(0);
}

// The platform loader's progress: ten steps around the whole file.
void loaderProgress() {
    // Runs only after the load or save has finished, so the bar goes from empty to full in one go.
    for (int i = 0; i < kLoaderSteps; ++i) ProgressAdd(1);
}

// The box's picture at full size as one image, for the loader-based writers: the box's own
// image, shared rather than copied, when it is just that size.
QImage drawingOf(PictureBox& box) {
    const QImage& image = box.image();
    // Otherwise the box-sized area at the image's top-left corner is copied out.
    if (image.width() == box.width() && image.height() == box.height()) return image;
    return image.copy(0, 0, box.width(), box.height());
}

// On failure the box is left as it was and -1 is returned; the progress span is filled either way,
// so ProgressEnd always closes a full bar.
int16_t decodeWithLoader(const QString& path, PictureBox& box, bool (*load)(const QString&, QImage&)) {
    ProgressStart(kLoaderSteps);
    QImage picture;
    const bool ok = load(path, picture);
    if (ok) {
        // The box takes the picture's size, and the picture is stored as 32-bit RGB whatever
        // format the loader produced.
        box.setPixelSize(picture.width(), picture.height());
        box.image() = picture.convertToFormat(QImage::Format_RGB32);
    }
    loaderProgress();
    ProgressEnd();
    return ok ? 0 : -1;
}

// Plain functions, so that they fit decodeWithLoader's load parameter.
bool loadMetafile(const QString& path, QImage& picture) { return gdi::loadMetafile(path, picture); }
bool loadBitmap(const QString& path, QImage& picture) { return gdi::loadBitmap(path, picture); }

using Decoder = int16_t (*)(const QString& path, PictureBox& box, int16_t index, const ImgFileInfo& info);
using Writer = bool (*)(PictureBox&, const QString&);

// Each format's reader, beside the format's row (shell/picture_formats.h); its writer is
// named by its save entry point.
// sayRefused: a file the reader refuses after the header test let it through is reported
// with the format's load message here; the PCX reader reports its own refusal.
struct PictureCodec {
    PictureFormat format;
    Decoder decode;
    bool sayRefused;
};

// The readers in one shape, each taking what it needs of the window and the header test.
int16_t decodeBmp(const QString& path, PictureBox& box, int16_t, const ImgFileInfo&) { return ImgDecodeBmp(path, box); }
int16_t decodeWmf(const QString& path, PictureBox& box, int16_t, const ImgFileInfo&) { return ImgDecodeWmf(path, box); }
int16_t decodePcx(const QString& path, PictureBox& box, int16_t index, const ImgFileInfo&) {
    return ImgDecodePcx(path, box, index);
}

// codecOf searches this table front to back and takes the first row with a matching format, so the
// order of the rows does not matter.
constexpr PictureCodec kCodecs[] = {
    {PictureBmp, decodeBmp, true},
    {PicturePcx, decodePcx, false},
    {PicturePng, ImgDecodePng, true},
    {PictureWmf, decodeWmf, true},
};

// Null for a format with no row; ImgLoadPicture then returns false before any window is touched.
const PictureCodec* codecOf(PictureFormat format) {
    for (const PictureCodec& codec : kCodecs)
        if (codec.format == format) return &codec;
    return nullptr;
}

// If rendering fails, the box's picture is cleared here because no writer runs to clear it; when a
// writer does run, it shows its own failure message.
bool saveWindow(const QString& path, int16_t index, Writer write) {
    WinShowBusyText(index, txt::PictureSaving);
    PictureBox& target = PbPrint();
    if (!WinRenderTo(index, target)) {
        target.clearPicture();
        StatusReady();
        return false;
    }
    const bool written = write(target, path);
    StatusReady();
    if (!written) return false;
    // Only picture windows take the file's name as their title; any other window keeps its title
    // but is still marked as unmodified.
    if (WinIsValidIndex(index) && WinSubKind(index) == SubKindPicture) {
        WinSelect(index);
        if (MfScreen* form = WinForm(index)) form->setWindowTitle(QFileInfo(path).fileName());
    }
    WinSetModified(false, index);
    return true;
}

}  // namespace

bool ImgLoadPicture(const QString& path, PictureFormat format, int16_t subKind) {
    const PictureCodec* codec = codecOf(format);
    // The image library check runs for all four formats, BMP and WMF included.
    if (!codec || !LibCheckLoad(kImageLibrary)) return false;
    ImgFileInfo info{};
    // The header test fills info with the picture's size, which sets the new window's size; a
    // nonzero status is turned into that format's load message.
    const int16_t status = pixlor_calls::getFileInfo(path, info);
    if (status != 0) {
        if (const int16_t id = loadErrorId(status)) MsgShow(id);
        return false;
    }
    // The count is taken before ScWinGet, so the comparison below tells whether getting the window
    // changed the number of screen windows; WinPlace runs only when it did not.
    const int16_t count = WinCountKind(WindowScreen);
    const WindowPosition position = WinMakePosition(kPositionNotSet, kPositionNotSet, 0, 0, info.Width, info.Height);
    const int16_t index = ScWinGet(subKind, position);
    if (!WinIsUsed(index)) return false;
    WinShowBusyText(index, txt::PictureLoading);
    ImgSetPictureDate(index, path);
    MfScreen* form = WinForm(index);
    // A window without a form counts as a refused decode, so a decoded value of 0 also means that
    // form is non-null where the title is set below.
    const int16_t decoded = form ? codec->decode(path, form->PbDefGraph, index, info) : int16_t(-1);
    if (decoded != 0) {
        // The loader refused what the header test let through: say which kind of file.
        if (codec->sayRefused) MsgShow(loadErrorId(format));
        WinCloseWindow(index);
        StatusReady();
        return false;
    }
    WinSetWindowState(0, index, false);
    if (WinCountKind(WindowScreen) == count) WinPlace(index);
    WinSelect(index);
    form->setWindowTitle(QFileInfo(path).fileName());
    if (WinDraw(index)) WinBringToFront(index);
    StatusReady();
    return true;
}

bool ImgLoadBmp(const QString& path, int16_t subKind) { return ImgLoadPicture(path, PictureBmp, subKind); }
bool ImgLoadPcx(const QString& path, int16_t subKind) { return ImgLoadPicture(path, PicturePcx, subKind); }
bool ImgLoadPng(const QString& path, int16_t subKind) { return ImgLoadPicture(path, PicturePng, subKind); }
bool ImgLoadWmf(const QString& path, int16_t subKind) { return ImgLoadPicture(path, PictureWmf, subKind); }

bool ImgSaveBmp(const QString& path, int16_t index) { return saveWindow(path, index, ImgWriteBmp); }
bool ImgSavePcx(const QString& path, int16_t index) { return saveWindow(path, index, ImgWritePcx); }
bool ImgSavePng(const QString& path, int16_t index) { return saveWindow(path, index, ImgWritePng); }
bool ImgSaveWmf(const QString& path, int16_t index) { return saveWindow(path, index, ImgWriteWmf); }

int16_t ImgDecodeBmp(const QString& path, PictureBox& box) { return decodeWithLoader(path, box, loadBitmap); }
int16_t ImgDecodeWmf(const QString& path, PictureBox& box) { return decodeWithLoader(path, box, loadMetafile); }

int16_t ImgDecodePng(const QString& path, PictureBox& box, int16_t index, const ImgFileInfo& info) {
    // The span is as long as the picture is high.
    ProgressStart(info.Height);
    // The box takes the window's background colour before the device context is opened on it.
    box.backColor = gdi::ColorRef(WinBackColour(index));
    int16_t status;
    {
        // The context lives only in this block, so it is closed before the box is cleared on
        // failure.
        PictureBoxDc dc(box, info.Width, info.Height);
        status = dc.get() ? pixlor_calls::pngToDc(path, dc.get()) : int16_t(-1);
    }
    // A picture that broke off left rows that it was to set.
    if (status != 0) box.clear();
    ProgressEnd();
    return status;
}

int16_t ImgDecodePcx(const QString& path, PictureBox& box, int16_t index) {
    int16_t width = 0, height = 0;
    // The file is first read into the library's memory, which gives its size; on failure the PCX
    // message is shown and the box is left unchanged.
    const int16_t status = pixlor_calls::pcxToMem(path, width, height);
    if (status != 0) {
        MsgShow(txt::MsgLoadPcxError);
        return status;
    }
    ProgressStart(height);
    box.backColor = gdi::ColorRef(WinBackColour(index));
    {
        PictureBoxDc dc(box, width, height);
        // The pointer lets the library advance ProgressState.Current while it copies. Once
        // pcxToMem has succeeded, the function returns 0.
        if (dc.get()) pixlor_calls::memToDc(dc.get(), 1, &ProgressState.Current);
    }
    ProgressEnd();
    return 0;
}

bool ImgWriteBmp(PictureBox& box, const QString& path) {
    ProgressStart(kLoaderSteps);
    // The failure message comes only after the progress span has been closed.
    const bool written = gdi::saveBitmap(drawingOf(box), path);
    box.clearPicture();
    loaderProgress();
    ProgressEnd();
    if (!written) MsgShow(txt::MsgSaveBmpError);
    return written;
}

bool ImgWriteWmf(PictureBox& box, const QString& path) {
    // This writer has no progress span, and on failure it keeps the box's picture.
    const bool written = gdi::saveMetafile(drawingOf(box), path);
    if (!written) {
        MsgShow(txt::MsgSaveWmfError);
        return false;
    }
    box.clearPicture();
    return true;
}

bool ImgWritePng(PictureBox& box, const QString& path) {
    if (!LibCheckLoad(kImageLibrary)) return false;
    ProgressStart(box.height());
    int16_t status;
    {
        PictureBoxDc dc(box);
        // dcToPng takes the height before the width, while dcToPcx takes the width first.
        status = dc.get() ? pixlor_calls::dcToPng(path, dc.get(), int16_t(box.height()), int16_t(box.width()))
                          : int16_t(-1);
    }
    ProgressEnd();
    if (status != 0) MsgShow(txt::MsgSavePngError);
    box.clearPicture();
    return status == 0;
}

bool ImgWritePcx(PictureBox& box, const QString& path) {
    if (!LibCheckLoad(kImageLibrary)) return false;
    ProgressStart(box.height());
    int16_t status;
    {
        PictureBoxDc dc(box);
        status = dc.get() ? pixlor_calls::dcToPcx(path, dc.get(), int16_t(box.width()), int16_t(box.height()), 1,
                                                  &ProgressState.Current)
                          : int16_t(-1);
    }
    ProgressEnd();
    if (status != 0) MsgShow(txt::MsgSavePcxError);
    box.clearPicture();
    return status == 0;
}

// Only screen windows carry a file date. The time comes from the bound file-date routine, called
// with the path in ANSI form; if the binding is absent, the path cannot be converted or the call
// fails, the current time is stored instead.
void ImgSetPictureDate(int16_t index, const QString& path) {
    if (WinKind(index) != WindowScreen) return;
    int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    auto fn = LUMIVO_BIND(Fennick, GenFileDateAndTime);
    const libs::AnsiText file(path);
    if (fn && file && fn(file.c_str(), &year, &month, &day, &hour, &minute, &second) == 0) {
        // OleDateFromParts takes the day first, then the month and the year.
        ScSetFileDate(index, OleDateFromParts(day, month, year, hour, minute, second));
        return;
    }
    ScSetFileDate(index, OleDateNow());
}
