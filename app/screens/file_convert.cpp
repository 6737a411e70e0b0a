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
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "shell/value_format.h"
#include "text_ids.h"

namespace {

// The destination types in list order: caption id and the extension handed back. The two
// text types come first, then every picture format as Save As lists them.
struct ConvertType {
    uint32_t caption;
    uint32_t ext;
};
const std::vector<ConvertType>& convertTypes() {
    static const std::vector<ConvertType> types = [] {
        std::vector<ConvertType> t = {{11603, txt::ExtCsv}, {11607, txt::ExtTxt}};
        for (const PictureFileFormat& f : PictureFormats()) t.push_back({f.saveLabel, f.ext});
        return t;
    }();
    return types;
}
// The type selected when the dialog opens: BMP.
int defaultType() {
    const auto& types = convertTypes();
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].ext == txt::ExtBmp) return int(i);
    return 0;
}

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
    connect(BtHelp, &QPushButton::clicked, this, [this] { HelpShowContext(this, 11409); });
    StatusHelpOnHover(this, StatusClearMessage);
    StatusHelpOnHover(LbDir, [] { StatusShowHelpId(11415); });
    StatusHelpOnHover(TbDir, [] { StatusShowHelpId(11415); });
    StatusHelpOnHover(BtBrowse, [] { StatusShowHelpId(11412); });
    StatusHelpOnHover(LbType, [] { StatusShowHelpId(11418); });
    StatusHelpOnHover(BtClose, [] { StatusShowHelpId(11419); });
    StatusHelpOnHover(BtCancel, [] { StatusShowHelpId(11420); });
    StatusHelpOnHover(BtHelp, StatusHelpHelp);
}

void FmFileConvert::dlgLoad() {
    LangApplyForm(this, 11400, 11402);
    LangApplyControl(LbDir, 11413);
    LangApplyControl(BtBrowse, 11410);
    LangApplyControl(LbType, 11416);
    LangApplyControl(BtClose, 11403);
    LangApplyControl(BtCancel, 11405);
    LangApplyControl(BtHelp, 11407);
    setProperty("helpContextId", 11401);
    const std::pair<QWidget*, int> helpIds[] = {{TbDir, 11414},   {BtBrowse, 11411}, {CbType, 11417},
                                                {BtClose, 11404}, {BtCancel, 11406}, {BtHelp, 11408}};
    for (const auto& [w, id] : helpIds) w->setProperty("helpContextId", id);
    InitConvertDialog();
}

void FmFileConvert::InitConvertDialog() {
    ConvertFolder.clear();
    ConvertExt.clear();
    // All sources come from one folder. It is only shown: a cancelled dialog hands back
    // an empty folder.
    QString sourceFolder;
    for (const QString& path : FileSplitMultiSelect(LastOpenExt)) sourceFolder = folderOf(path);
    TbDir->setText(sourceFolder);
    CbType->clear();
    for (const ConvertType& t : convertTypes()) CbType->addItem(LangGetString(t.caption));
    CbType->setCurrentIndex(defaultType());
}

void FmFileConvert::browse() {
    const QString chosen = GnlBrowseForFolder(this, LangGetString(12753), TbDir->text());
    if (!chosen.isEmpty()) TbDir->setText(chosen);
}

void FmFileConvert::save() {
    const QString folder = TbDir->text().trimmed();
    if (!FileFolderExists(folder) && !FileCreateFolder(folder, true)) {
        TbDir->setFocus();
        return;
    }
    ConvertFolder = folder;
    const int type = CbType->currentIndex();
    const auto& types = convertTypes();
    ConvertExt = type >= 0 && type < int(types.size()) ? LangGetString(types[size_t(type)].ext) : QString();
    DlgUnload(this, 0);
}

void FmFileConvert::cancel() { DlgUnload(this, 1); }

int16_t FmFileConvertShow() {
    FmFileConvert form(QApplication::activeWindow());
    const int16_t result = DlgShowModal(&form);
    QApplication::processEvents();
    return result;
}
