/*
 * Runs the File > Convert dialog, which only collects a destination folder and type; the
 * conversion happens elsewhere. InitConvertDialog, reached from dlgLoad, empties ConvertFolder and
 * ConvertExt, fills the folder box from LastOpenExt and lists the types. Save checks or creates
 * the folder, writes both results and unloads with 0. Cancel unloads with 1 and leaves both
 * results empty.
 */
#include "screens/file_convert.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <vector>

#include "shell/file_menu.h"
#include "shell/help.h"
#include "shell/picture_formats.h"
#include "shell/shell_hooks.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "shell/value_format.h"
#include "help_ids.h"
#include "text_ids.h"

namespace {

// The destination types in list order: caption id and the extension handed back. The two
// text types come first, then every picture format as Save As lists them.
struct ConvertType {
    uint32_t caption;
    uint32_t ext;
};
// Built once, on the first call, and kept for the program's life. The combo box is filled in this
// same order, so save() maps its current index straight back to an entry.
const std::vector<ConvertType>& convertTypes() {
    static const std::vector<ConvertType> types = [] {
        std::vector<ConvertType> t = {{txt::CsvFilesToSave, txt::ExtCsv}, {txt::TxtFilesToSave, txt::ExtTxt}};
        for (const PictureFileFormat& f : PictureFormats()) t.push_back({f.saveLabel, f.ext});
        return t;
    }();
    return types;
}
// The type selected when the dialog opens: BMP.
int defaultType() {
    // The two text types take indexes 0 and 1, so BMP lands at 2 or later. If no picture format
    // has the BMP extension, the first text type is chosen.
    const auto& types = convertTypes();
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].ext == txt::ExtBmp) return int(i);
    return 0;
}

// Keeps the text up to the last separator of either kind, slash or backslash, before
// StrStripBackslash. With neither separator, max(-1, -1) + 1 = 0 and the result is empty.
QString folderOf(const QString& path) {
    return StrStripBackslash(path.left(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1));
}

}  // namespace

FmFileConvert::FmFileConvert(QWidget* parent) : StackedDialog(parent) {
    LbDir = new QLabel(this);
    TbDir = new QLineEdit(this);
    TbDir->setObjectName("TbDir");
    BtBrowse = new QPushButton(this);
    BtBrowse->setObjectName("BtBrowse");
    LbType = new QLabel(this);
    CbType = new QComboBox(this);
    CbType->setObjectName("CbType");
    BtClose = new QPushButton(this);
    BtClose->setObjectName("BtClose");
    BtClose->setDefault(true);
    BtCancel = new QPushButton(this);
    BtCancel->setObjectName("BtCancel");
    BtHelp = new QPushButton(this);
    BtHelp->setObjectName("BtHelp");
    LbDir->setBuddy(TbDir);
    LbType->setBuddy(CbType);
    auto* grid = new QGridLayout(this);
    grid->addWidget(LbDir, 0, 0);
    grid->addWidget(TbDir, 0, 1);
    grid->addWidget(BtBrowse, 0, 2);
    grid->addWidget(LbType, 1, 0);
    grid->addWidget(CbType, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {BtClose, BtCancel, BtHelp}) buttons->addWidget(b);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(BtBrowse, &QPushButton::clicked, this, [this] { browse(); });
    connect(BtClose, &QPushButton::clicked, this, [this] { save(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(BtHelp, &QPushButton::clicked, this, [this] { HelpShowContext(this, hlp::FileConvertTopic); });
    StatusHelpOnHover(this, StatusClearMessage);
    StatusHelpOnHover(LbDir, [] { StatusShowHelpId(txt::FileConvertFolderStatus); });
    StatusHelpOnHover(TbDir, [] { StatusShowHelpId(txt::FileConvertFolderStatus); });
    StatusHelpOnHover(BtBrowse, [] { StatusShowHelpId(txt::FileConvertBrowseStatus); });
    StatusHelpOnHover(LbType, [] { StatusShowHelpId(txt::FileConvertTypeStatus); });
    StatusHelpOnHover(BtClose, [] { StatusShowHelpId(txt::FileConvertSaveStatus); });
    StatusHelpOnHover(BtCancel, [] { StatusShowHelpId(txt::FileConvertCancelStatus); });
    StatusHelpOnHover(BtHelp, StatusHelpHelp);
}

// Captions and help ids are set on every load before the state is reset, so a reused form never
// keeps the previous run's folder or type.
void FmFileConvert::dlgLoad() {
    LangApplyForm(this, hlp::FileConvertLayout, txt::FileConvertTitle);
    const std::pair<QWidget*, uint32_t> captions[] = {
        {LbDir, txt::FileConvertFolder}, {BtBrowse, txt::FileConvertBrowse}, {LbType, txt::FileConvertType},
        {BtClose, txt::FileConvertSave}, {BtCancel, txt::FileConvertCancel}, {BtHelp, txt::FileConvertHelp}};
    for (const auto& [w, id] : captions) LangApplyControl(w, id);
    setProperty("helpContextId", hlp::FileConvert);
    const std::pair<QWidget*, int> helpIds[] = {
        {TbDir, hlp::FileConvertFolder}, {BtBrowse, hlp::FileConvertBrowse}, {CbType, hlp::FileConvertType},
        {BtClose, hlp::FileConvertSave}, {BtCancel, hlp::FileConvertCancel}, {BtHelp, hlp::FileConvertHelpButton}};
    for (const auto& [w, id] : helpIds) w->setProperty("helpContextId", id);
    InitConvertDialog();
}

void FmFileConvert::InitConvertDialog() {
    // Emptied first so that only a successful save() leaves values in them.
    ConvertFolder.clear();
    ConvertExt.clear();
    // All sources come from one folder. It is only shown: a cancelled dialog hands back
    // an empty folder.
    QString sourceFolder;
    // Each entry of the split result overwrites the folder, so the last one wins. When LastOpenExt
    // yields no entries, the box starts empty.
    for (const QString& path : FileSplitMultiSelect(LastOpenExt)) sourceFolder = folderOf(path);
    TbDir->setText(sourceFolder);
    CbType->clear();
    for (const ConvertType& t : convertTypes()) CbType->addItem(LangGetString(t.caption));
    CbType->setCurrentIndex(defaultType());
}

void FmFileConvert::browse() {
    const QString chosen = GnlBrowseForFolder(this, LangGetString(txt::FileConvertBrowseTitle), TbDir->text());
    if (!chosen.isEmpty()) TbDir->setText(chosen);
}

void FmFileConvert::save() {
    // Blanks around the typed folder are ignored. If the folder is missing and can't be created,
    // the dialog stays open with focus on the box, and neither result is written.
    const QString folder = TbDir->text().trimmed();
    if (!FileFolderExists(folder) && !FileCreateFolder(folder, true)) {
        TbDir->setFocus();
        return;
    }
    ConvertFolder = folder;
    const int type = CbType->currentIndex();
    const auto& types = convertTypes();
    // An index outside the list, such as -1 for an empty combo box, gives an empty extension.
    // Otherwise the extension's text comes from LangGetString.
    ConvertExt = type >= 0 && type < int(types.size()) ? LangGetString(types[size_t(type)].ext) : QString();
    DlgUnload(this, 0);
}

void FmFileConvert::cancel() { DlgUnload(this, 1); }

// The form lives on this function's stack, parented to the shell's owner window. processEvents
// runs the events queued while the dialog was up before the result goes back.
int16_t FmFileConvertShow() {
    FmFileConvert form(ShellOwnerWindow());
    const int16_t result = DlgShowModal(&form);
    QApplication::processEvents();
    return result;
}
