#pragma once
// A screen window: a child window of the main window that shows one picture (a fetched
// screen or a picture file), with a description pane of at most ten lines below it and a
// status pane that stays hidden. The window keeps its picture's aspect ratio whenever it is
// resized, arranged or its description changes. Its record in the window table is the
// index in its Tag.
#include <QMdiSubWindow>
#include <QString>

#include <array>
#include <cstdint>

#include "screens/picture_box.h"

class QFrame;
class QLabel;
class QPlainTextEdit;

class MfScreen : public QMdiSubWindow {
    Q_OBJECT
public:
    MfScreen();

    QString Tag;
    int16_t index() const;
    bool isLoaded() const { return loaded_; }

    PictureBoxView* PbGraph = nullptr;  // the picture as shown
    PictureBox PbDefGraph;              // the picture at its natural size
    int paneWidth = 0;                  // the client width the picture pane was laid out in
    QPlainTextEdit* TbDescription = nullptr;
    QFrame* LnDescr = nullptr;
    std::array<QLabel*, 3> TbStatHead{};
    QPlainTextEdit* TbStatus = nullptr;
    QFrame* LnStatus = nullptr;

    // Load: takes the index of the record created last, activates and places the window.
    void load();
    // Unload without asking: frees the record.
    void unload();

    QWidget* client() const { return widget(); }
    int clientWidth() const;
    int clientHeight() const;
    // The outer size is set so that the client area is width x height (each at least 1).
    void setClientSize(int width, int height);
    int16_t stateCode() const;  // 0 normal, 1 minimized, 2 maximized
    void setStateCode(int16_t state);

    QColor backColour;
    void setBackColour(const QColor& colour);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool loaded_ = false;
    bool unloading_ = false;
};

// The form of a window number (1..100), made on first use and kept for the whole run.
MfScreen* ScreenForm(int16_t number);
// The form of a used kind-2 window, or null.
MfScreen* WinForm(int16_t index);

// FrmShowPane: PbGraph at 0, 0 across the client width, down to the description line
// when the pane shows, else to the bottom; hidden while it moves.
void FrmShowPane(MfScreen* form, int16_t index);

// Layout after size changes.
void WinPlace(int16_t index);
void WinOnResize(int16_t index);
void WinRelayoutTick();
void WinUpdateDescr(int16_t index);
void ScRelayout(int16_t index);
void WinResizeTo(int16_t index, int32_t width, int32_t height);
double ScAspectRatio(int16_t index);

#include "screens/description_pane.h"
