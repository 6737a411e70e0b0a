/*
 * Builds Help > About and the version list it opens. FmAbout and FmInfo make their widgets in the
 * constructor but get their texts and help ids only in dlgLoad, so a right press before loading
 * finds no help id. InfoRows reads the version of the program file, the help row, each bound
 * library and the firmware, and fills in the unknown-version text wherever a version cannot be
 * read. FmInfo::InfoFillList turns those rows into tab-separated lines for a read-only text box.
 * RightPressHelp reads the "helpContextId" property that the two dlgLoad methods put on each
 * button.
 */
#include "shell/about_box.h"

#include "shell/help.h"
#include "shell/library_bindings.h"
#include "shell/menus.h"
#include "shell/status_bar.h"
#include "shell/shell_hooks.h"
#include "shell/text_service.h"
#include "help_ids.h"
#include "text_ids.h"

#include <dynlib/dynlib.h>
#include <help/help.h>
#include <desktop/file_version.h>

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kUnknownVersionFallback = "?.?.?.?";

QString unknownVersion() { return LangGetStringDef(txt::VersionUnknown, kUnknownVersionFallback); }

// A right press on a button shows that button's What's This topic.
class RightPressHelp : public QObject {
public:
    using QObject::QObject;
    // Only a right button press is taken. Returning true keeps the button from seeing that press,
    // while every other event goes on to the button unchanged.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(e)->button() != Qt::RightButton)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        ShellHelpShow(w->window(), w->property("helpContextId").toInt());
        return true;
    }
};

// One filter serves all the given buttons. It is a child of the dialog, so it is deleted together
// with the dialog.
void rightPressHelp(QWidget* dialog, std::initializer_list<QPushButton*> buttons) {
    auto* filter = new RightPressHelp(dialog);
    for (QPushButton* b : buttons) b->installEventFilter(filter);
}

}  // namespace

// Uses the multi-argument form of arg, so the three constants give "4.3.0".
QString PrjVersion() { return QString("%1.%2.%3").arg(PrjVersionMajor, PrjVersionMinor, PrjVersionRevision); }

void AboutShow() {
    FmAbout dlg(ShellMainWindow());
    DlgShow(&dlg);
}

// Labels and buttons start without text; dlgLoad sets their texts from the string table.
FmAbout::FmAbout(QWidget* parent) : StackedDialog(parent) {
    LbProd = new QLabel(this);
    LbUse1 = new QLabel(this);
    LbCopy = new QLabel(this);
    LbCopy->setWordWrap(true);
    LbVers = new QLabel(this);
    BtClose = new QPushButton(this);
    BtHelp = new QPushButton(this);
    BtInfo = new QPushButton(this);
    auto* logo = new QLabel(this);
    // Scales the logo to a height of 64 pixels; the width follows the picture's aspect ratio.
    logo->setPixmap(QPixmap(":/lumivo/logo.png").scaledToHeight(64, Qt::SmoothTransformation));
    auto* texts = new QVBoxLayout;
    for (QLabel* l : {LbProd, LbVers, LbUse1, LbCopy}) texts->addWidget(l);
    auto* top = new QHBoxLayout;
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {BtClose, BtHelp, BtInfo}) buttons->addWidget(b);
    buttons->addStretch();
    top->addLayout(buttons);
    setLayout(top);
    connect(BtClose, &QPushButton::clicked, this, [this] { DlgUnload(this, 0); });
    connect(BtHelp, &QPushButton::clicked, this, [this] { HelpShowContext(this, hlp::AboutTopic); });
    // The version list is shown inside a status bar action bracket, which is opened before the
    // dialog and closed after it.
    connect(BtInfo, &QPushButton::clicked, this, [this] {
        StatusBeginAction();
        FmInfo info(this);
        DlgShow(&info);
        StatusEndAction();
    });
    StatusHelpOnHover(BtClose, StatusHelpClose);
    StatusHelpOnHover(BtHelp, StatusHelpHelp);
    StatusHelpOnHover(BtInfo, [] { StatusShowHelpId(txt::AboutInfoStatus); });
    // Hovering over the dialog itself, outside the three buttons, clears the status message.
    StatusHelpOnHover(this, StatusClearMessage);
    rightPressHelp(this, {BtClose, BtHelp, BtInfo});
}

void FmAbout::dlgLoad() {
    setWindowTitle(MnUndoubleAmp(LangGetString(txt::AboutTitle)));
    LangApplyControl(LbProd, txt::AboutProduct);
    LangApplyControl(LbUse1, txt::AboutUse);
    LangApplyControl(LbCopy, txt::AboutCopyright);
    LangApplyControl(BtClose, txt::AboutClose);
    LangApplyControl(BtInfo, txt::AboutVersionInfo);
    LangApplyControl(BtHelp, txt::AboutHelp);
    setProperty("helpContextId", hlp::About);
    // These ids are what RightPressHelp reads when a button gets a right press.
    for (auto [b, id] : {std::pair{BtClose, hlp::AboutClose}, {BtInfo, hlp::AboutInfo}, {BtHelp, hlp::AboutHelpButton}})
        b->setProperty("helpContextId", id);
    LbVers->setText(versionLine());
}

QString FmAbout::versionLine() const {
    QString line = LangGetString1(txt::AboutVersion, PrjVersion());
    // PrjTestName is empty in this build, so the line stays as the string table formats "4.3.0".
    if (QString(PrjTestName).size() > 0) line += " " + QString(PrjTestName);
    return line;
}

// When the file has no version, both outputs get the unknown-version text and the function returns
// early.
void InfoFileVersion(const QString& path, QString& fileVersion, QString& productVersion, bool& found) {
    desktop::FileVersion v;
    found = desktop::readFileVersion(path.toStdString(), v);
    if (!found) {
        fileVersion = productVersion = unknownVersion();
        return;
    }
    fileVersion = QString::fromStdString(desktop::versionText(v.file));
    productVersion = QString::fromStdString(desktop::versionText(v.product));
}

QList<InfoRow> InfoRows(const QString& folder) {
    // Adds a slash only when one is missing, so both "x" and "x/" become "x/".
    const QString dir = folder.endsWith('/') ? folder : folder + "/";
    QList<InfoRow> rows;
    QString fv, pv;
    bool found = false;

    InfoFileVersion(dir + PrjProductName, fv, pv, found);
    // The program's own row shows the version its file carries, as every other row does.
    if (found) rows.append({"Lumivo", fv, pv.left(pv.size() - 3) + PrjVersionRevision + "." + QString::number(PrjBuildNumber)});
    else rows.append({"Lumivo", unknownVersion(), unknownVersion()});

    // The help row keeps its unknown texts unless the help exists and the string library file
    // carries a version.
    InfoRow helpRow{kHelpFileName, unknownVersion(), unknownVersion()};
    if (help::helpExists()) {
        InfoFileVersion(dir + kStringLibraryFile, fv, pv, found);
        if (found) helpRow = {kHelpFileName, "12" + fv.mid(1), pv};
    }
    rows.append(helpRow);

    // There is one row per listed library. A missing file still gets a row, with unknown texts.
    for (const libs::LibraryFile& lib : libs::kLibraries) {
        InfoFileVersion(dir + lib.file, fv, pv, found);
        rows.append({lib.file, fv, pv});
    }

    QString fw = unknownVersion();
    // The firmware text stays unknown unless the function is bound, sets err to 0 and returns a
    // non-null string. Because err starts at -1, a function that never writes it counts as a
    // failure.
    if (auto fn = LUMIVO_BIND(Dorvane, GetQvFwVersion)) {
        int16_t err = -1;
        BSTR b = fn(&err);
        const QString text = libs::takeUtf16(b);
        if (err == 0 && b) fw = text;
    }
    rows.append({QString(libs::fileOf(libs::Library::Dorvane)) + " fw", fw, fw});
    return rows;
}

FmInfo::FmInfo(QWidget* parent) : StackedDialog(parent) {
    auto* grid = new QGridLayout(this);
    auto* head1 = new QLabel(this);
    auto* head2 = new QLabel(this);
    auto* head3 = new QLabel(this);
    LangApplyControl(head1, txt::VersionFileName);
    LangApplyControl(head2, txt::VersionFileVersion);
    LangApplyControl(head3, txt::VersionProductVersion);
    grid->addWidget(head1, 0, 0);
    grid->addWidget(head2, 0, 1);
    grid->addWidget(head3, 0, 2);
    TbInfo = new QPlainTextEdit(this);
    TbInfo->setReadOnly(true);
    TbInfo->setMinimumSize(420, 200);
    grid->addWidget(TbInfo, 1, 0, 1, 3);
    BtClose = new QPushButton(this);
    BtHelp = new QPushButton(this);
    grid->addWidget(BtClose, 2, 1);
    grid->addWidget(BtHelp, 2, 2);
    connect(BtClose, &QPushButton::clicked, this, [this] { DlgUnload(this, 0); });
    connect(BtHelp, &QPushButton::clicked, this, [this] { HelpShowContext(this, hlp::VersionTopic); });
    StatusHelpOnHover(BtClose, StatusHelpOk);
    StatusHelpOnHover(BtHelp, StatusHelpHelp);
    StatusHelpOnHover(TbInfo, [] { StatusShowHelpId(txt::VersionInfoStatus); });
    StatusHelpOnHover(this, StatusClearMessage);
    rightPressHelp(this, {BtClose, BtHelp});
}

void FmInfo::dlgLoad() {
    // Title, layout and help ids are set here rather than in the constructor, as in FmAbout.
    LangApplyForm(this, hlp::VersionLayout, txt::VersionTitle);
    setProperty("helpContextId", hlp::Version);
    for (auto [w, id] : {std::pair<QWidget*, int>{TbInfo, hlp::Version},
                         {BtClose, hlp::VersionClose},
                         {BtHelp, hlp::VersionHelpButton}})
        w->setProperty("helpContextId", id);
    LangApplyControl(BtClose, txt::VersionClose);
    LangApplyControl(BtHelp, txt::VersionHelp);
    InfoFillList();
}

void FmInfo::InfoFillList() {
    // Two tab stops: name, file version, product version in columns.
    TbInfo->setTabStopDistance(140);
    QString text;
    // Each row becomes one line: the name, the file version and the product version, separated by
    // tabs, for the files in the program's folder.
    for (const InfoRow& r : InfoRows(QString::fromStdString(dynlib::programFolder())))
        text += r.name + "\t" + r.fileVersion + "\t" + r.productVersion + "\n";
    TbInfo->setPlainText(text);
}
