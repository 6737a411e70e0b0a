/*
 * Shows one PNG from a tree-widget file list, stretched to the dialog's size, and lets the arrow
 * keys step to other files of that list. ScreenShotViewerItem holds the shown entry's 1-based
 * position; loadPicture turns it into EditorFilePath and decodes that file into PbDefGraph at its
 * natural size. fitPicture then copies PbDefGraph stretched into PbGraph, on opening and on every
 * resize. The event filter hands PbGraph's arrow keys to PbGraph_KeyDown, which moves the position
 * past folder entries and reloads.
 */
#include "screens/screen_shot_viewer.h"

#include <QKeyEvent>
#include <QTreeWidget>

#include "instrument/file_listing.h"
#include "instrument/list_names.h"
#include "screens/image_library.h"
#include "screens/picture_box_drawing.h"
#include "shell/library_bindings.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "text_ids.h"

int16_t ScreenShotViewerItem = 0;

namespace {


bool isFolder(QTreeWidget* list, int position) {
    // The position is 1-based, so the tree's 0-based row is one less.
    return TrfListItemIsFolder(list->topLevelItem(position - 1));
}

}  // namespace

FmScreenShotViewer::FmScreenShotViewer(QTreeWidget* pcList, const QString& pcFolder, QWidget* parent)
    : StackedDialog(parent), PbGraph(new PictureBoxView(this)), pcList_(pcList), pcFolder_(pcFolder) {
    // The viewer lives on the stack in ScShowScreenShotViewer, so Qt must not delete it when it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    PbGraph->setFocusPolicy(Qt::StrongFocus);
    // The screen-shot window's page, which tells how the viewer works.
    setProperty("helpContextId", int(txt::MenuScreenShotControl));
    PbGraph->installEventFilter(this);
    resize(660, 480);
}

void FmScreenShotViewer::dlgLoad() {
    loadPicture();
    fitPicture();
    PbGraph->setFocus();
}

void FmScreenShotViewer::dlgUnload() { EditorFilePath.clear(); }

void FmScreenShotViewer::loadPicture() {
    const int position = ScreenShotViewerItem;
    // A position outside 1..count, or no list, leaves EditorFilePath empty.
    const bool listed = pcList_ && position >= 1 && position <= pcList_->topLevelItemCount();
    EditorFilePath = listed ? TrfJoin(pcFolder_, TrfItemKey(pcList_->topLevelItem(position - 1))) : QString();
    if (!LibCheckLoad(kImageLibrary)) return;
    if (listed) {
        setWindowTitle(pcList_->topLevelItem(position - 1)->text(0));
        PbGraph->setAccessibleName(windowTitle());  // screen readers read the picture by its name
    }
    ImgFileInfo info{};
    pixlor_calls::getFileInfo(EditorFilePath, info);
    if (info.Width < 1 || info.Height < 1) return;  // nothing to size the box to
    PbDefGraph.setPixelSize(info.Width, info.Height);
    PbDefGraph.clearPicture();
    PictureBoxDc dc(PbDefGraph);
    if (dc.get()) pixlor_calls::pngToDc(EditorFilePath, dc.get());
}

void FmScreenShotViewer::fitPicture() {
    // The box is kept at least 1x1 even while the dialog has no size.
    PbGraph->place(0, 0, std::max(1, width()), std::max(1, height()));
    PbCopyPicture(PbDefGraph, PbGraph->box(), true);
    PbGraph->box().refresh();
}

void FmScreenShotViewer::resizeEvent(QResizeEvent* event) {
    StackedDialog::resizeEvent(event);
    fitPicture();
}

bool FmScreenShotViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PbGraph && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
            PbGraph_KeyDown(key);
            return true;
        }
    }
    return StackedDialog::eventFilter(watched, event);
}

void FmScreenShotViewer::PbGraph_KeyDown(int key) {
    if (!pcList_) return;
    const int count = pcList_->topLevelItemCount();
    const int i = ScreenShotViewerItem;
    // found starts at the current entry, so a search with no match leaves it unchanged and nothing
    // is reloaded.
    int found = i;
    switch (key) {
        case Qt::Key_Right:
            for (int j = i + 1; j <= count; ++j)
                if (!isFolder(pcList_, j)) {
                    found = j;
                    break;
                }
            break;
        case Qt::Key_Left:
            for (int j = i - 1; j >= 1; --j)
                if (!isFolder(pcList_, j)) {
                    found = j;
                    break;
                }
            break;
        // Down scans from the end and Up from the start, so they reach the last or first picture
        // rather than the neighbour. With five entries, current 2 and entry 4 a folder, Right
        // gives 3 and Down gives 5.
        case Qt::Key_Down:
            for (int j = count; j > i; --j)
                if (!isFolder(pcList_, j)) {
                    found = j;
                    break;
                }
            break;
        case Qt::Key_Up:
            for (int j = 1; j < i; ++j)
                if (!isFolder(pcList_, j)) {
                    found = j;
                    break;
                }
            break;
        default: return;
    }
    if (found == i) return;
    // PbGraph is disabled while the picture loads, which drops its focus, so focus is given back
    // at the end.
    PbGraph->setEnabled(false);
    // The earlier busy state is restored rather than cleared, so a caller that was already busy
    // stays busy.
    const bool wasBusy = StatusSetBusy(true);
    MouseUpdate();
    ScreenShotViewerItem = int16_t(found);
    loadPicture();
    fitPicture();
    StatusSetBusy(wasBusy);
    MouseUpdate();
    PbGraph->setEnabled(true);
    PbGraph->setFocus();
}

void ScShowScreenShotViewer(QTreeWidget* pcList, const QString& pcFolder) {
    FmScreenShotViewer viewer(pcList, pcFolder, pcList ? pcList->window() : nullptr);
    DlgShow(&viewer);
}
