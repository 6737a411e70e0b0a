#pragma once
// FmScreenShotViewer: a modal dialog that shows one screen-shot picture (PNG) of the PC pane
// of the screen-shot file window, stretched to its client area. The arrow keys step through
// the picture files of that pane without closing it; folders are passed over. The file it
// shows, that of the entry ScreenShotViewerItem names, is EditorFilePath, emptied when it
// closes.
#include <QString>

#include <cstdint>

#include "screens/picture_box.h"
#include "shell/dialog_stack.h"

class QTreeWidget;

class FmScreenShotViewer : public StackedDialog {
    Q_OBJECT
public:
    // pcList is the file window's PC pane, pcFolder the folder it lists.
    FmScreenShotViewer(QTreeWidget* pcList, const QString& pcFolder, QWidget* parent = nullptr);

    void dlgLoad() override;
    void dlgUnload() override;
    // Arrow-key navigation; other keys do nothing.
    void PbGraph_KeyDown(int key);

    PictureBoxView* PbGraph;  // the picture as shown
    PictureBox PbDefGraph;    // the picture at its natural size

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadPicture();
    void fitPicture();
    QTreeWidget* pcList_;
    QString pcFolder_;
};

// The position (1-based) in the PC pane of the picture shown, set by the file window.
extern int16_t ScreenShotViewerItem;

// The file window's double-click on a picture file of the screen-shot kind.
void ScShowScreenShotViewer(QTreeWidget* pcList, const QString& pcFolder);
