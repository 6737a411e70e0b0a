#pragma once
// FmControlGeneral: the two-pane file window of one list kind (antenna lists, k-factor
// tables, memory lists, suppress lists, correction sets). Left the kind's lists on the
// instrument, right a PC folder, between them upload (<<) and download (>>). The window
// is a modal dialog of the dialog stack, opened by ModShowControlWindow(kind); it lists
// both panes afresh every time it becomes active again.
#include "instrument/file_kinds.h"
#include "shell/dialog_stack.h"

#include <QPointer>

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class FmControlGeneral : public StackedDialog {
    Q_OBJECT
public:
    explicit FmControlGeneral(QWidget* parent = nullptr);

    bool FmInit();
    void FmInitHelp();
    void FmInitLang();
    static int16_t GetBtPcEditNumber(FileKind kind);
    void CloseWindow();
    void UpdateTransferButtons();

    void dlgLoad() override;
    bool dlgQueryUnload() override;
    void dlgUnload() override;

    bool firstActivation() const { return FirstActivation; }
    // The Activate handler: lists both panes (or closes when the instrument did not answer).
    void onActivate();

    QGroupBox* FrInstr;
    QTreeWidget* LvInstr;
    QPushButton* BtInstrDel;
    QPushButton* BtInstrRef;
    QPushButton* BtInstrSel;
    QComboBox* CmbInstr;
    QPushButton* BtInstrDirOpen;
    QPushButton* BtInstrDirUp;
    QPushButton* BtInstrDirNew;
    QPushButton* BtInstrRen;
    QGroupBox* FrPc;
    QComboBox* CmbPc;
    QPushButton* BtPcDirOpen;
    QPushButton* BtPcDirUp;
    QPushButton* BtPcDirNew;
    QPushButton* BtPcRef;
    QPushButton* BtPcRen;
    QPushButton* BtPcDel;
    std::vector<QPushButton*> BtPcEdit;  // one per list kind, in the kind table's order
    QPushButton* BtNew;
    QPushButton* BtPcSel;
    QTreeWidget* LvPc;
    QPushButton* BtUl;
    QPushButton* BtDl;
    QPushButton* BtWhatsThis;
    QPushButton* BtHlp;
    QPushButton* BtClose;
    QLabel* LbFree;

    // Button and list actions, public so that keys, menus and tests reach the same code.
    void BtUl_Click();
    void BtDl_Click();
    void BtInstrDel_Click();
    void BtPcDel_Click();
    void BtInstrRef_Click();
    void BtPcRef_Click();
    void BtSel_Click(QTreeWidget* list);
    void BtPcRen_Click();
    void BtPcEdit_Click();
    void BtNew_Click();
    void BtPcDirUp_Click();
    void BtPcDirOpen_Click();
    void BtPcDirNew_Click();
    void LvPc_DblClick();
    // The label edit of the PC row keyed key (in folder) ended with newText; it renames that
    // row, wherever the current row has moved meanwhile.
    void LvPc_AfterLabelEdit(const QString& folder, const QString& key, const QString& newText);
    void Lv_ColumnClick(QTreeWidget* list, int headerIndex);
    void Lv_KeyDown(QTreeWidget* list, int key, Qt::KeyboardModifiers shift);
    void CmbPc_Choose(int index);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void wireEvents();
    void scheduleActivate();
    void refillPc();
    void busy(bool on);
    void runTransfer(int16_t action, uint32_t busyTextId);
    void layoutControls();
    void confinePointer(QTreeWidget* list);
    void releasePointer();

    bool FirstActivation = true;
    bool InitOk = false;
    int ClipButton = 0;
    int LoadWidth = 0;
    int LoadHeight = 0;
    bool activatePending_ = false;
    // The window lost the activation to another window of the program (a dialog, message
    // box or editor opened from it); only its return counts as Activate, not the desktop
    // handing the focus back from another application.
    bool lostToOwnWindow_ = false;
    bool loaded_ = false;
    QTreeWidget* clipList_ = nullptr;
};

// Opens the file window of a kind inside an action bracket.
void ModShowControlWindow(FileKind kind);
// The one window instance (created on first use), for the tests.
FmControlGeneral* ModControlWindow();
