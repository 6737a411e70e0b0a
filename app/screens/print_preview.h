#pragma once
// The print preview dialog: one page of the preview's pages at a time in the page view,
// the page bar beside it, and a column of commands: print, page setup, close, cancel, the
// default arrangement, border, title and black-and-white, pictures per page, insert and
// delete. Mouse and keys on the page edit the selected picture.
#include "shell/dialog_stack.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;
class PreviewPageView;

class FmPreview : public StackedDialog {
    Q_OBJECT
public:
    explicit FmPreview(QWidget* parent = nullptr);
    void dlgLoad() override;
    void dlgUnload() override;

    void ShowPage(int16_t page);
    void ShowPictureOptions(int16_t page);
    void ShowPosition(int16_t page);
    void GoToPage();
    int16_t InsertPictures(int16_t page);

    QWidget* PageArea;  // the space left of the column: the page view and its bar
    PreviewPageView* PbPreview;
    QScrollBar* VsNrPages;
    QPushButton *BtPrint, *BtSetup, *BtClose, *BtCancel, *BtDflt, *BtAdd, *BtDel, *BtHelp;
    QToolButton* BtWhatsThis;
    QCheckBox *ChOutline, *ChTitle, *ChBw;
    QLabel* LbNrOfWindows;
    QLineEdit* TbNrOfWindows;
    QGroupBox* FrPos;
    QLabel* LbPos[4];
    QLabel* LbPosVal[4];

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void layOut();
    void connectCommands();
    void showStatusHelp();
    // The commands of the buttons and boxes.
    void printPages();
    void pageSetup();
    void closeKeepingLayout();
    void cancel();
    void insertPictures();
    void deletePicture();
    void borderToggled(bool on);
    void titleToggled(bool on);
    void blackWhiteToggled(bool on);
    void picturesPerPageEdited(const QString& text);
    void picturesPerPageEntered();
    void fitPageView();
    void setCheck(QCheckBox* box, bool on);
    bool savedBorder_ = true, savedTitle_ = false;
    bool loaded_ = false;
};

// File > Print Preview: the preview on the pages, once a default printer can be opened.
void PrvShowPrintPreview();
