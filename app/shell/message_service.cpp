/*
 * Every message box of the program goes through runBox. It waits while another box is showing,
 * fills MessageBoxState, logs the message when the test seam is active, and shows a fresh
 * FmMessage through the dialog stack. The Msg* wrappers turn a string id and its arguments into
 * text and a button style, and pass the same id on as the help id. MsgNamingFile sets a name for
 * the current scope that MsgShowText adds to OK boxes. MsgProgramFailure skips both the box and
 * the wait.
 */
#include "shell/message_service.h"

#include "shell/dialog_stack.h"
#include "shell/message_box.h"
#include "shell/shell_hooks.h"
#include "shell/status_bar.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <algorithm>

// State shared with the message box. Showing is cleared here by ShowingGuard, and runBox will not
// go on while Showing is non-zero.
MessageBoxType MessageBoxState;
int16_t YesToAll = 0;
int16_t NoToAll = 0;
int16_t DefaultToNo = 0;
int16_t RememberedAnswer = 0;

namespace {


// Clears the Showing flag on every way out, so that a box that failed to load or was
// refused its place can never leave later messages waiting for ever.
struct ShowingGuard {
    ~ShowingGuard() { MessageBoxState.Showing = 0; }
};

// A request made while a box is showing spins the event loop until Showing clears, so requests
// from event handlers queue one after another instead of opening a second box. Answer is reset to
// 0 before each box.
int16_t runBox(int16_t style, const QString& text, int16_t helpId) {
    while (MessageBoxState.Showing) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    MessageBoxState.Style = style;
    MessageBoxState.Text = text;
    MessageBoxState.HelpId = helpId;
    MessageBoxState.Answer = 0;

    // The log entry is added before the box is shown and its answer is filled in afterwards. The
    // position is kept rather than a pointer, because nested messages push more entries and may
    // reallocate the vector.
    std::vector<seam::ShownMessage>* log = seam::active() ? &seam::messageLog() : nullptr;
    size_t logIndex = 0;
    if (log) {
        log->push_back({style, text, helpId, ShellMessageTitle(), 0, false});
        logIndex = log->size() - 1;
    }

    int16_t answer = 0;
    {
        ShowingGuard guard;
        // A fresh box per message: a box asked for while the previous one's modal loop is
        // still unwinding must not re-enter that same window.
        FmMessage box(ShellMainWindow());
        try {
            DlgShow(&box);
        } catch (...) {
            // a failure while the box is shown leaves the answer 0
        }
        // Read after DlgShow returns or throws; it stays 0 when no button gave an answer.
        answer = box.answer();
    }
    // The bound check leaves the entry alone if the log was shortened while the box was open.
    if (log && logIndex < log->size()) (*log)[logIndex].answer = answer;
    return answer;
}

QString num(int16_t n) { return QString::number(n); }

}  // namespace

void MsgBoxRun(int16_t style, const QString& text, int16_t helpId) { runBox(style, text, helpId); }

namespace {
QString gNamedFile;  // the file name a MsgNamingFile gives, without folder
}  // namespace

// previous_ saves the name of an enclosing scope, so nested objects put the names back in reverse
// order.
MsgNamingFile::MsgNamingFile(const QString& path) : previous_(gNamedFile) {
    // Keeps the text after the last '/' or '\\'. With neither present, both searches give -1, so
    // the index is 0 and the whole path is kept: "C:\\a\\b.png" becomes "b.png", and "b.png" stays
    // "b.png".
    gNamedFile = path.mid(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

MsgNamingFile::~MsgNamingFile() { gNamedFile = previous_; }

void MsgShowText(const QString& text, int16_t id) {
    // With no named file, or a text that already contains the name, the text is shown as it is.
    // Otherwise the could-not-open line follows after a blank line. Only OK boxes get this;
    // questions are unchanged.
    if (gNamedFile.isEmpty() || text.contains(gNamedFile)) return void(runBox(msgstyle::Ok, text, id));
    runBox(msgstyle::Ok, text + QStringLiteral("\n\n") + LangGetString1(txt::MsgCouldNotOpenFile, gNamedFile), id);
}

int16_t MsgAskText(const QString& text, int16_t style, int16_t id) { return runBox(style, text, id); }

// The id is cast to uint16_t only for the text lookup; the signed id goes on as the help context.
void MsgShow(int16_t id) { MsgShowText(LangGetString(uint16_t(id)), id); }
void MsgShow1(int16_t id, const QString& a1) { MsgShowText(LangGetString1(uint16_t(id), a1), id); }
void MsgShow2(int16_t id, const QString& a1, const QString& a2) {
    MsgShowText(LangGetString2(uint16_t(id), a1, a2), id);
}
void MsgShowNum(int16_t id, int16_t n) { MsgShow1(id, num(n)); }
void MsgShowNum2(int16_t id, int16_t n1, int16_t n2) { MsgShow2(id, num(n1), num(n2)); }

int16_t MsgAskYesNo(int16_t id) { return MsgAskText(LangGetString(uint16_t(id)), msgstyle::YesNo, id); }

int16_t MsgAskYesNoDefNo(int16_t id) {
    // Sets DefaultToNo to -1 before asking; nothing in this function resets it.
    DefaultToNo = -1;
    return MsgAskYesNo(id);
}

int16_t MsgAskYesNoDefNo1(int16_t id, const QString& a1) {
    DefaultToNo = -1;
    return MsgAskText(LangGetString1(uint16_t(id), a1), msgstyle::YesNo, id);
}

int16_t MsgAskYesNoCancel(int16_t id) {
    return MsgAskText(LangGetString(uint16_t(id)), msgstyle::YesNoCancel, id);
}

int16_t MsgAskYesNoCancel1(int16_t id, const QString& a1) {
    return MsgAskText(LangGetString1(uint16_t(id), a1), msgstyle::YesNoCancel, id);
}

int16_t MsgAskNoToAll1(int16_t id, const QString& a1) {
    return MsgAskText(LangGetString1(uint16_t(id), a1), msgstyle::YesNoNoAllCancel, id);
}

int16_t MsgAskAllButtons1(int16_t id, const QString& a1) {
    DefaultToNo = -1;
    return MsgAskText(LangGetString1(uint16_t(id), a1), msgstyle::AllButtons, id);
}

int16_t MsgAskOnce(int16_t id) {
    // Any non-zero answer is cached. An answer of 0 (a box that failed) is not, so the next call
    // asks again.
    if (RememberedAnswer != 0) return RememberedAnswer;
    RememberedAnswer = MsgAskYesNo(id);
    return RememberedAnswer;
}

void MsgForgetAnswer() { RememberedAnswer = 0; }

void MsgNoMemory() { MsgShow(txt::MsgInsufficientMemory); }

void MsgShowError(int16_t id, const QString& errorText) {
    // Unlike MsgShow, the help context is always hlp::MsgError, whichever text is used.
    const QString text = id == 0 ? errorText : LangGetString(uint16_t(id));
    runBox(msgstyle::Ok, text, hlp::MsgError);
}

QString MsgProgramFailureText(const QString& procedure, const QString& text) {
    // For procedure "Load" and text "x" this gives "Program Failure: Load( )" and "x" on the next
    // line.
    return QStringLiteral("Program Failure: ") + procedure + QStringLiteral("( )\n") + text;
}

void MsgShowVbError(const QString& procedure, int32_t errorNumber, const QString& description) {
    MsgProgramFailure(procedure, QStringLiteral("Error = ") + QString::number(errorNumber) +
                                     QStringLiteral("\n -> ") + description);
}

void MsgProgramFailure(const QString& procedure, const QString& text) {
    const QString shown = MsgProgramFailureText(procedure, text);
    // Under the test seam the report is only logged, already answered with AnswerOk, and no box is
    // shown.
    if (seam::active()) {
        seam::messageLog().push_back({0, shown, 0, ShellMessageTitle(), AnswerOk, false});
        return;
    }
    // A plain box outside the dialog stack: it neither waits for nor disturbs FmMessage.
    QMessageBox box(QMessageBox::NoIcon, ShellMessageTitle(), shown, QMessageBox::Ok);
    // Plain text, so characters that look like markup are shown as they are.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Busy texts go to the status bar, not to a box.
void MsgBusyShowText(const QString& text) { StatusShowBusy(text); }
void MsgBusyText(int16_t id) { MsgBusyShowText(LangGetString(uint16_t(id))); }
void MsgBusyText2(int16_t id, const QString& a1, const QString& a2) {
    MsgBusyShowText(LangGetString2(uint16_t(id), a1, a2));
}
