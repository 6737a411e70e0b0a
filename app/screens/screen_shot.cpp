#include "screens/screen_shot.h"

#include <QFileInfo>
#include <QThread>

#include <ombrix.h>

#include "dynlib/dynlib.h"
#include "screens/global_files.h"
#include "screens/image_library.h"
#include "screens/picture_files.h"
#include "screens/screen_drawing.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/link_calls.h"
#include "shell/message_service.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/utilities.h"
#include "shell/value_format.h"
#include "text/cp1252.h"

namespace {

constexpr const char* kFetchCommand = "DISP:WIND:FETC?";
constexpr int32_t kReceiveTimeoutMs = 5000;
int32_t gPauseMs = 2000;

template <class Fn>
Fn linkCall(const char* name) {
    return dynlib::bind<Fn>(ombrix::kLibraryFile, name);
}

void send(const char* command) {
    static const auto fn = linkCall<decltype(&::scpiSend)>("scpiSend");
    int16_t status = 1;
    if (fn) fn(&status, &command);
}

int16_t receiveFile(const QString& path, int32_t timeoutMs) {
    static const auto fn = linkCall<decltype(&::scpiGetFileFromStream)>("scpiGetFileFromStream");
    const std::string ansi = text::utf16ToAnsi(path.toStdU16String());
    const char* file = ansi.c_str();
    int16_t status = 1;
    if (fn) fn(&status, &file, timeoutMs);
    return status;
}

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
    if (LibCheckLoad(pixlor_calls::kLibraryFile)) ScFetchScreen();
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
        // A folder that cannot take the picture says so, before the instrument is asked.
        if (!error.isEmpty()) MsgShow1(12726, folder + QStringLiteral("/temp00.png"));
        return;
    }
    send(kFetchCommand);
    if (gPauseMs > 0) QThread::msleep(gPauseMs);
    if (receiveFile(path, kReceiveTimeoutMs) != 0) {
        ombrix::scpiDisconnect();
        MsgShow(12703);
        return;
    }
    if (!LibCheckLoad(pixlor_calls::kLibraryFile)) return;
    ImgFileInfo info{};
    if (pixlor_calls::getFileInfo(path, info) != 0) return;
    const int16_t count = WinCountKind(WindowScreen);
    const WindowPosition position = WinMakePosition(kPositionNotSet, kPositionNotSet, 0, 0, info.Width, info.Height);
    const int16_t index = ScWinGet(SubKindFetched, position);
    if (index == 0) return;
    WinSetModified(true, index);
    WinShowBusyText(index, 10104);
    MfScreen* form = WinForm(index);
    if (!form || ImgDecodePng(path, form->PbDefGraph, index, info) != 0) {
        WinCloseWindow(index);
        return;
    }
    WinSetWindowState(0, index, false);
    if (WinCountKind(WindowScreen) == count) WinPlace(index);
    form->setWindowTitle(name);
    if (WinDraw(index)) WinBringToFront(index);
    if (QFileInfo(path).isFile()) GlbDeleteFile(path);
}
