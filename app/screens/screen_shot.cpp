#include "screens/screen_shot.h"

#include <QFileInfo>
#include <QThread>

#include "dynlib/dynlib.h"
#include "screens/image_library.h"
#include "screens/picture_files.h"
#include "screens/screen_drawing.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/global_files.h"
#include "shell/library_bindings.h"
#include "shell/link_calls.h"
#include "shell/message_service.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/utilities.h"
#include "shell/value_format.h"
#include "text_ids.h"

namespace {

constexpr const char* kFetchCommand = "DISP:WIND:FETC?";
constexpr int32_t kReceiveTimeoutMs = 5000;
int32_t gPauseMs = 2000;

QString programFolder() {
    const QString folder = StrStripBackslash(AppInfo.AppFolder);
    return folder.isEmpty() ? QString::fromStdString(dynlib::programFolder()) : folder;
}

}  // namespace

void ScSetFetchPause(int32_t ms) { gPauseMs = ms < 0 ? 0 : ms; }

void ScDisplayScreen() {
    StatusSetBusy(true);
    MouseUpdate();
    StatusBeginAction();
    if (LibCheckLoad(kImageLibrary)) ScFetchScreen();
    StatusEndAction();
    StatusSetBusy(false);
    MouseUpdate();
}

void ScFetchScreen() {
    if (ombrix::scpiGetConnected() != 0) return;
    const QString folder = programFolder();
    QString error;
    // The name is taken by creating its file, so nothing else writes there meanwhile.
    const QString name = GlbNumberedFileName(folder, QStringLiteral("temp"), QStringLiteral("png"), &error);
    const QString path = folder + '/' + name;
    if (name.isEmpty()) {
        // Say why nothing is fetched, before the instrument is asked: a folder that cannot
        // take the picture, or every temporary name taken.
        if (!error.isEmpty()) MsgShow1(txt::MsgWriteError, folder + QStringLiteral("/temp00.png"));
        else MsgShow1(txt::MsgAlreadyExists, folder + QStringLiteral("/temp09.png"));
        return;
    }
    // The temporary picture goes whatever the outcome, so that failed fetches cannot use up
    // the ten names.
    struct RemoveTemporary {
        const QString& path;
        ~RemoveTemporary() {
            if (QFileInfo(path).isFile()) GlbDeleteFile(path);
        }
    } removeTemporary{path};
    ombrix::scpiSend(QLatin1String(kFetchCommand));
    if (gPauseMs > 0) QThread::msleep(gPauseMs);
    // The name's empty file goes only now, as the block comes: a download that replaces a file
    // has the file system write the picture to disk at once, and its removal below wait for it.
    GlbDeleteFile(path);
    if (ombrix::scpiGetFileFromStream(path, kReceiveTimeoutMs) != 0) {
        ombrix::scpiDisconnect();
        MsgShow(txt::MsgCommunicationError);
        return;
    }
    if (!LibCheckLoad(kImageLibrary)) return;
    ImgFileInfo info{};
    if (pixlor_calls::getFileInfo(path, info) != 0) {
        MsgShow(txt::MsgLoadPngError);
        return;
    }
    const int16_t count = WinCountKind(WindowScreen);
    const WindowPosition position = WinMakePosition(kPositionNotSet, kPositionNotSet, 0, 0, info.Width, info.Height);
    const int16_t index = ScWinGet(SubKindFetched, position);
    if (index == 0) return;
    WinSetModified(true, index);
    WinShowBusyText(index, txt::PictureLoading);
    MfScreen* form = WinForm(index);
    if (!form || ImgDecodePng(path, form->PbDefGraph, index, info) != 0) {
        MsgShow(txt::MsgLoadPngError);
        WinCloseWindow(index);
        return;
    }
    WinSetWindowState(0, index, false);
    if (WinCountKind(WindowScreen) == count) WinPlace(index);
    // The file name is the caption only of a window that could not be drawn: the drawing gives
    // the window its title, and a title changed twice is shortened to fit twice.
    if (WinDraw(index)) WinBringToFront(index);
    else form->setWindowTitle(name);
    // A new window is tiled in with the others while Auto Tile is on, as an opened file is.
    if (WinCountKind(WindowScreen) != count) WinAutoRetile();
}
