#pragma once
// The conversion dialog of File > Convert: asks where the converted files go and which
// type they get. It reads the open dialog's raw result from LastOpenExt and, after Save,
// leaves the folder in ConvertFolder and the extension in ConvertExt; it converts nothing.
#include "shell/dialog_stack.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FmFileConvert : public StackedDialog {
    Q_OBJECT
public:
    explicit FmFileConvert(QWidget* parent = nullptr);
    void dlgLoad() override;

    void browse();
    void save();
    void cancel();

    QLabel* LbDir;
    QLineEdit* TbDir;
    QPushButton* BtBrowse;
    QLabel* LbType;
    QComboBox* CbType;
    QPushButton* BtClose;
    QPushButton* BtCancel;
    QPushButton* BtHelp;

private:
    void InitConvertDialog();
};

// Shows the dialog modally: 0 after Save, 1 after Cancel.
int16_t FmFileConvertShow();
