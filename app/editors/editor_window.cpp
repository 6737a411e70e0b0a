#include "editors/editor_window.h"

#include "editors/csv_header.h"
#include "editors/csv_lines.h"
#include "editors/csv_recognition.h"
#include "editors/editor_frame.h"
#include "editors/editor_state.h"
#include "editors/field_validation.h"
#include "editors/list_errors.h"
#include "editors/list_library.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "shell/help.h"
#include "shell/library_bindings.h"
#include "shell/message_service.h"
#include "shell/shell_hooks.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "shell/value_format.h"
#include "text_ids.h"

#include <downloads/folder_steps.h>
#include <downloads/open_files.h>

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

// Holds an editor's controls at the size they need: the window asks for that size as its
// own, so a window manager keeps it, and where none does, a smaller window scrolls them
// instead of squashing them.
class EditorScroll : public QScrollArea {
public:
    explicit EditorScroll(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("EditorScroll"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
    }
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
    QSize minimumSizeHint() const override {
        return widget() ? widget()->minimumSizeHint() : QScrollArea::minimumSizeHint();
    }

protected:
    // The controls' layout changed (a text, a shown pane): the window's size follows.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

}  // namespace

ListEditorWindow::ListEditorWindow(const Setup& setup, QWidget* parent)
    : StackedDialog(parent), setup_(setup), row_(*ListOf(setup.kind)) {}

void ListEditorWindow::scrollBelowMinimum() {
    QLayout* own = layout();
    if (!own || findChild<EditorScroll*>()) return;
    auto* body = new QWidget;
    auto* scroll = new EditorScroll(this);
    // The body is handed over empty: the scroll area measures what it is given, and the
    // controls are measured once their texts are in.
    scroll->setWidget(body);
    body->setLayout(own);  // takes the editor's layout with the controls in it
    // The window's own background shows through: the controls are not painted over a
    // second and third fill of the whole window.
    body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

QGridLayout* ListEditorWindow::makeHeader() {
    QGridLayout* layout = EdMakeListHeader(this, LbName, LbDescr, TbName, TbDescr, CbExt);
    wireHeader();
    return layout;
}

void ListEditorWindow::wireHeader() {
    auto nameChanged = [this](const QString& text) {
        setCaption();
        if (nameDiffers(text)) EditorDataChanged = true;
    };
    if (setup_.typedNameOnly) connect(TbName, &QLineEdit::textEdited, this, nameChanged);
    else connect(TbName, &QLineEdit::textChanged, this, nameChanged);
    if (TbDescr) {
        auto descriptionChanged = [this](const QString& text) {
            if (descriptionDiffers(text)) EditorDataChanged = true;
        };
        if (setup_.typedNameOnly) connect(TbDescr, &QLineEdit::textEdited, this, descriptionChanged);
        else connect(TbDescr, &QLineEdit::textChanged, this, descriptionChanged);
        EdValidateOnLeave(TbDescr, [this] {
            const bool ok = EdCheckFreeOfCsvDelimiters(TbDescr->text());
            descriptionChecked(ok);
            return ok;
        });
        TbDescr->installEventFilter(this);
    }
    TbName->installEventFilter(this);
    // Also when a read file chooses the type.
    connect(CbExt, &QComboBox::currentIndexChanged, this, [this] {
        setCaption();
        EditorDataChanged = true;
    });
}

QHBoxLayout* ListEditorWindow::makeButtonRow(std::initializer_list<std::pair<QPushButton**, const char*>> buttons,
                                             bool skipCheckOnNewOpen) {
    auto* row = new QHBoxLayout;
    for (const auto& [button, name] : buttons) {
        *button = FrmMakeButton(this, name, QString());
        row->addWidget(*button);
    }
    // Help and Close work while a field holds a text its check would refuse.
    for (QPushButton* b : {BtHelp, BtClose})
        if (b) EdSkipValidation(b);
    if (skipCheckOnNewOpen) {
        for (QPushButton* b : {BtNew, BtOpen}) EdSkipValidation(b);
        connect(BtNew, &QPushButton::clicked, this, [this] { newList(); });
        connect(BtOpen, &QPushButton::clicked, this, [this] { openList(); });
    } else {
        command(BtNew, [this] { newList(); });
        command(BtOpen, [this] { openList(); });
    }
    command(BtSave, [this] { saveList(); });
    if (BtHelp) connect(BtHelp, &QPushButton::clicked, this, [this] { HelpShowContext(this, int(row_.editorMenuTextId + 1)); });
    connect(BtClose, &QPushButton::clicked, this, [this] {
        closing();
        DlgUnload(this, 0);
    });
    return row;
}

void ListEditorWindow::command(QPushButton* button, std::function<void()> fn) {
    EdCheckedCommand(this, button, std::move(fn));
}

void ListEditorWindow::setCaption(const QString& suffix) { setWindowTitle(EdCaption(EditorCaptionTextId(row_), suffix)); }

QStringList ListEditorWindow::fileTypes() const {
    return {EditorKind.Extension.toUpper(), LangGetString(txt::EditorExtCsv)};
}

bool ListEditorWindow::load(const QString& path) {
    scrollBelowMinimum();
    EditorFilePath = path;
    CbExt->addItems(fileTypes());
    CbExt->setCurrentIndex(0);
    readFollows_ = !path.isEmpty();
    clearDocument();
    readFollows_ = false;
    LangApplyForm(this, EditorCaptionTextId(row_), EditorCaptionTextId(row_));
    setCaption(path);
    LangApplyControl(LbName, ListNameTextId(row_));
    if (LbDescr) LbDescr->setText(LangGetString(txt::LabelDescription) + LangGetString(txt::LabelOptional));
    // A header box's help follows its label's text; the file-type box shares the name box's
    // where it offers a choice.
    TbName->setProperty("helpContextId", int(ListNameTextId(row_) + 1));
    if (row_.versionedFile) CbExt->setProperty("helpContextId", int(ListNameTextId(row_) + 1));
    if (TbDescr) TbDescr->setProperty("helpContextId", int(txt::LabelDescription + 1));
    EdApplyButtonTexts({{BtNew, txt::CaptionNew}, {BtOpen, txt::CaptionOpen}, {BtSave, txt::CaptionSave}});
    for (auto [b, id] : {std::pair{BtHelp, txt::CaptionHelp}, std::pair{BtClose, txt::CaptionClose}})
        if (b) EdApplyButtonTexts({{b, id}});
    applyTexts();
    EditorDataChanged = false;
    if (!path.isEmpty()) {
        // The file came from outside the editor, maybe as one of several: its messages name it.
        const MsgNamingFile naming(path);
        if (!readDocument(path)) {
            openFailed(path);
            EditorFilePath.clear();
            return false;
        }
        startFileRead(path);
    }
    EditorDataChanged = false;
    return true;
}

bool ListEditorWindow::askToSave(bool mayCancel) {
    // What the user typed last counts, also where the focus left it for Close or another
    // window: the window's pending field is taken before the save.
    auto save = [this] { return EdValidateFocused(this) && saveList(); };
    if (!mayCancel) return EdAskSaveChanges(save);
    return EdQueryUnloadChanges([this, &save] {
        if (!save()) return false;
        savedOnClose();
        return true;
    });
}

bool ListEditorWindow::askSaveChanges() { return askToSave(false); }

void ListEditorWindow::newList() {
    if (!askSaveChanges()) return;
    setCaption();
    clearDocument();
    EditorDataChanged = false;
}

void ListEditorWindow::openList() {
    // A nested editor may have made its own kind current.
    EdSetEditorKind(setup_.kind);
    if (!askSaveChanges()) return;
    const QString path = EdShowOpenDialog(CgGetDefaultDirectory());
    if (path.isEmpty()) return;
    openFile(path);
    ModelInfo.PcPath[size_t(setup_.kind)] = QFileInfo(path).absolutePath();
}

bool ListEditorWindow::openFile(const QString& path) {
    // A refusal names the file, as for one handed over from outside.
    const MsgNamingFile naming(path);
    const bool read = readDocument(path);
    if (read) {
        setCaption(QFileInfo(path).fileName());
    } else if (openFailed(path)) {
        // The document shown stays, and with it its caption and its changes.
        return false;
    } else {
        setCaption();
    }
    EditorDataChanged = false;
    return read;
}

bool ListEditorWindow::checkHeader() {
    EdTrimListName(TbName);
    if (!CgCheckListName(TbName->text())) {
        TbName->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (TbDescr && !EdCheckFreeOfCsvDelimiters(TbDescr->text())) {
        TbDescr->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool ListEditorWindow::saveList() {
    if (!checkDocument()) {
        setCaption();
        return false;
    }
    const QString name = TbName->text();
    const QString type = CbExt->currentText();
    // The list library takes texts with delimiters that typing keeps out: a CSV row with
    // one would read back cut.
    if (EdIsCsvPath(name + type)) {
        if (const int row = csvDelimiterRow(); row >= 0) {
            showRow(row);
            MsgShow(txt::MsgNoCsvDelimiters);
            setCaption();
            return false;
        }
    }
    EdSetEditorKind(setup_.kind);
    const QString folder = EdAskSaveFolder(this, name, type);
    if (folder.isEmpty() || !writeDocument(StrAddBackslash(folder) + name + type.toLower())) {
        setCaption();
        return false;
    }
    setCaption(name + type);
    ModelInfo.PcPath[size_t(setup_.kind)] = folder;
    EditorDataChanged = false;
    return true;
}

bool ListEditorWindow::dlgQueryUnload() { return askToSave(true); }

void ListEditorWindow::dlgUnload() { EditorFilePath.clear(); }

void EdOpenListEditor(FileKind kind, const QString& path, ListEditorWindow* (*make)(QWidget* parent)) {
    const ListKind* list = ListOf(kind);
    if (!list || !HasEditor(*list)) return;
    EdReadValueLimits();
    EdSetEditorKind(kind);
    StatusBeginAction();
    std::unique_ptr<ListEditorWindow> editor(make(ShellOwnerWindow()));
    // A file that cannot be read closes the editor at once: it is not shown at all.
    if (editor->load(path)) DlgShow(editor.get());
    editor.reset();
    StatusEndAction();
}

bool ListEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (rowDelete_ && event->type() == QEvent::FocusIn && (watched == TbName || watched == TbDescr))
        rowDelete_->setEnabled(false);
    return StackedDialog::eventFilter(watched, event);
}

EdListHeader EdMakeListHeader(QWidget* window) {
    EdListHeader h;
    h.layout = new QGridLayout;
    h.LbName = new QLabel(window);
    h.TbName = new QLineEdit(window);
    h.TbName->setObjectName(QStringLiteral("TbName"));
    h.TbName->setMaxLength(32);
    h.LbDescr = new QLabel(window);
    h.TbDescr = new QLineEdit(window);
    h.TbDescr->setObjectName(QStringLiteral("TbDescr"));
    h.TbDescr->setMaxLength(32);
    EdKeepFileText(h.TbName);
    EdKeepFileText(h.TbDescr);
    h.CbExt = new QComboBox(window);
    h.CbExt->setObjectName(QStringLiteral("CbExt"));
    // Screen readers name the boxes by their labels.
    h.LbName->setBuddy(h.TbName);
    h.LbDescr->setBuddy(h.TbDescr);
    h.layout->addWidget(h.LbName, 0, 0);
    h.layout->addWidget(h.TbName, 0, 1);
    h.layout->addLayout(EdFileTypeRow(window, h.CbExt), 0, 2);
    h.layout->addWidget(h.LbDescr, 1, 0);
    h.layout->addWidget(h.TbDescr, 1, 1);
    return h;
}

QHBoxLayout* EdFileTypeRow(QWidget* window, QComboBox* box) {
    auto* label = new QLabel(LangGetString(txt::FileConvertType), window);
    label->setObjectName(QStringLiteral("LbExt"));
    // Screen readers name the box by its label, not by the type it holds.
    label->setBuddy(box);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(box, 1);
    return row;
}

QGridLayout* EdMakeListHeader(QWidget* window, QLabel*& LbName, QLabel*& LbDescr, QLineEdit*& TbName,
                              QLineEdit*& TbDescr, QComboBox*& CbExt) {
    const EdListHeader h = EdMakeListHeader(window);
    LbName = h.LbName;
    LbDescr = h.LbDescr;
    TbName = h.TbName;
    TbDescr = h.TbDescr;
    CbExt = h.CbExt;
    return h.layout;
}

QString EdCaption(uint32_t captionId, const QString& suffix) {
    return suffix.isEmpty() ? LangGetString(captionId)
                            : LangGetString(captionId) + LangGetString(txt::CaptionSeparator) + suffix;
}

void EdApplyButtonTexts(std::initializer_list<std::pair<QPushButton*, uint32_t>> buttons) {
    for (const auto& [b, id] : buttons) {
        LangApplyControl(b, id);
        b->setProperty("helpContextId", int(id + 1));
    }
}

bool EdAskSaveChanges(const std::function<bool()>& save) {
    if (!EditorDataChanged) return true;
    return MsgAskYesNo(txt::MsgDataChanged) != AnswerYes || save();
}

bool EdQueryUnloadChanges(const std::function<bool()>& save) {
    if (!EditorDataChanged) return true;
    switch (MsgAskYesNoCancel(txt::MsgDataChanged)) {
    case AnswerYes: return save();
    case AnswerNo: return true;
    default: return false;
    }
}

void EdCheckedCommand(QWidget* window, QPushButton* button, std::function<void()> fn) {
    QObject::connect(button, &QPushButton::clicked, window, [window, button, fn] {
        if (EdTakeRefusal(button) || !EdValidateFocused(window)) return;
        fn();
    });
}

void EdTrimListName(QLineEdit* box) {
    if (const QString name = box->text().trimmed(); name != box->text()) box->setText(name);
}

bool EdCheckFreeOfCsvDelimiters(const QString& text) {
    if (CgIsFreeOfCsvDelimiters(text)) return true;
    MsgShow(txt::MsgNoCsvDelimiters);
    return false;
}

QString EdAskSaveFolder(QWidget* window, const QString& name, const QString& extension) {
    return GnlBrowseForFolder(window, LangGetString1(txt::FolderForFileTitle, (name + extension).toUpper()),
                              CgGetDefaultDirectory());
}

void EdReportUnreadableFile(const QString& path) {
    if (!QFileInfo::exists(path)) MsgShow(txt::MsgFileMissing);
    else MsgShow1(txt::MsgCsvReadError, QFileInfo(path).fileName());
}

bool EdLoadListFileIntoLibrary(const QString& path, FileKind kind) {
    // A path Windows-1252 cannot hold would name another file: it is not handed over.
    libs::AnsiText file(path);
    if (!QFileInfo::exists(path) || !file) {
        EdReportUnreadableFile(path);
        return false;
    }
    int16_t err = listlib::clearList(kind);
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    err = listlib::loadList(kind, file.arg());
    if (err != 0) {
        EdShowListFileError(err, -1);
        return false;
    }
    return true;
}

bool EdSaveLibraryListFile(const QString& path, FileKind kind, int16_t errorRow) {
    libs::AnsiText file(path);
    if (!file) {
        MsgShow1(txt::MsgWriteError, path);
        return false;
    }
    // The library refuses a link of another user that leads elsewhere than to that user's own
    // things, but its codes cannot say which link: the same walk here says it first.
    downloads::Spot place;
    if (const QString why = QString::fromStdString(downloads::failureNote(place.find(QFile::encodeName(path).toStdString())));
        !why.isEmpty()) {
        MsgShowText(LangGetString1(txt::MsgWriteError, path) + QStringLiteral("\n\n") + why, txt::MsgWriteError);
        return false;
    }
    const int16_t err = listlib::saveList(kind, file.arg());
    if (err != 0) {
        EdShowListFileError(err, errorRow);
        return false;
    }
    return true;
}

bool EdIsCsvPath(const QString& path) {
    return StrEqualNoCase(QFileInfo(path).suffix(), LangGetString(txt::EditorExtCsv).right(3));
}

bool EdWriteListFile(const QString& path, const EdListFileSteps& steps) {
    if (!steps.push() || !steps.readBack()) {
        MsgShow1(txt::MsgWriteError, path);
        return false;
    }
    return EdIsCsvPath(path) ? steps.writeCsv(path) : steps.writeList(path);
}

bool EdMayReplaceFile(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists()) return true;
    // The owner-write bit decides, also for a user whom access() would let write anyway.
    if (!(fi.permissions() & QFileDevice::WriteOwner)) {
        MsgShow1(txt::MsgReadOnly, path);
        return false;
    }
    return MsgAskYesNoDefNo1(txt::MsgOverwriteFile, fi.fileName()) == AnswerYes;
}

bool EdReadCsvHead(const QString& path, EdCsvHead& head, qsizetype maxDataLines) {
    // The header lines, the data lines and one more, which tells a file of too many lines. A
    // file larger than that many lines can be is refused unread, as one of a wrong line count.
    bool tooLarge = false;
    if (!CsvReadLines(path, head.lines, maxDataLines + 3, &head.more, &tooLarge))
        throw CsvLineFailure("file cannot be read");
    if (tooLarge) {
        MsgShow(txt::MsgCsvLineCount);
        return false;
    }
    head.first = 0;
    return EdFindCsvSeparator(head.lines, head.separator) &&
           EdReadCsvHeader(head.lines, head.name, head.description, head.separator, true, head.first);
}

bool EdReadCsvListFile(const QString& path, qsizetype maxDataLines, QString& name, QString& description,
                       const std::function<bool(const EdCsvHead&)>& readData) {
    if (!QFileInfo::exists(path)) {
        MsgShow(txt::MsgFileMissing);
        return false;
    }
    try {
        EdCsvHead head;
        if (!EdReadCsvHead(path, head, maxDataLines)) return false;
        // Text after the last CR LF is a line cut short: the file ends inside it.
        if (!head.more && head.lines.size() > head.first && !head.lines.last().isEmpty()) {
            MsgShowNum(txt::MsgCsvLineFormat, int16_t(head.lines.size() - head.first));
            return false;
        }
        name = head.name;
        description = head.description;
        return readData(head);
    } catch (const CsvLineFailure&) {
        MsgShow1(txt::MsgCsvReadError, QFileInfo(path).fileName());
        return false;
    }
}
