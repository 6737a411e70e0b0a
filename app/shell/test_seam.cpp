/*
 * Keeps the scripts tests install (button presses, folder answers, a dialog responder) plus the
 * message log, and answers dialogs with them while active. dialogShown sends message boxes to
 * answerBox, which waits for the box to become the active window, presses the next scripted button
 * and retries on later event-loop turns while the box stays open. Other dialogs go to the
 * responder. deactivate clears every script and the log.
 */
#include "shell/test_seam.h"

#include "shell/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <deque>

namespace seam {
namespace {

bool gActive = false;
std::deque<Press> gPresses;
std::vector<ShownMessage> gLog;
std::function<void(QDialog*)> gResponder;
QStringList gFolders;

void answerBox(QPointer<FmMessage> box, int attempt) {
    if (!box || !box->isVisible()) return;
    // Keys go to the active window, as a user's would: wait until the box has become it.
    if (QApplication::activeWindow() != box && attempt < 20) {
        box->activateWindow();
        // The first ten retries come 1 ms apart and the next ten 10 ms apart; from attempt 20 on,
        // the press goes ahead whether or not the box is active.
        QTimer::singleShot(attempt < 10 ? 1 : 10, box.data(), [box, attempt] { answerBox(box, attempt + 1); });
        return;
    }
    bool scripted = false;
    Press p = takeMessagePress(scripted);
    if (!scripted && !gLog.empty()) gLog.back().unscripted = true;
    // Too many refused presses: fall back to the default button so no test can hang.
    if (attempt > 28) p = Press::Default;
    box->press(p);
    // A box that is still visible did not close on that press. The retry takes the next scripted
    // press, and from attempt 29 on it presses the default button.
    if (box && box->isVisible())
        QTimer::singleShot(1, box.data(), [box, attempt] { answerBox(box, attempt + 1); });
}

}  // namespace

void activate() { gActive = true; }

void deactivate() {
    gActive = false;
    gPresses.clear();
    gLog.clear();
    gResponder = nullptr;
    gFolders.clear();
}

bool active() { return gActive; }

void scriptMessages(const std::vector<Press>& presses) {
    for (Press p : presses) gPresses.push_back(p);
}

std::vector<ShownMessage>& messageLog() { return gLog; }

void setDialogResponder(std::function<void(QDialog*)> responder) { gResponder = std::move(responder); }

void scriptFolders(const QStringList& folders) { gFolders += folders; }

Press takeMessagePress(bool& scripted) {
    scripted = !gPresses.empty();
    if (!scripted) return Press::Default;
    Press p = gPresses.front();
    gPresses.pop_front();
    return p;
}

void dialogShown(QDialog* form) {
    if (!gActive || !form) return;
    if (auto* box = qobject_cast<FmMessage*>(form)) {
        answerBox(QPointer<FmMessage>(box), 0);
        return;
    }
    if (gResponder) gResponder(form);
}

bool takeFolder(QString& folder) {
    if (!gActive) return false;
    // While active this always returns true; an exhausted script yields an empty folder, which
    // callers read as cancelled.
    folder = gFolders.isEmpty() ? QString() : gFolders.takeFirst();
    return true;
}

}  // namespace seam
