#pragma once
// Test seam: tests answer message boxes and dialogs through the very path the program
// takes. While active, every box FmMessage shows is logged and answered by pressing the
// next scripted button (an unscripted box presses its default button and is flagged);
// every other dialog shown with DlgShow is handed to the dialog responder, which may
// press its buttons. Folder dialogs take the next scripted folder. Inactive in production.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QDialog;

namespace seam {

enum class Press { Ok, Yes, No, YesToAll, NoToAll, Cancel, CloseBox, Escape, Enter, Default };

struct ShownMessage {
    int style = 0;
    QString text;
    int helpId = 0;
    QString title;
    int answer = 0;          // filled when the box has closed
    bool unscripted = false;
};

void activate();
void deactivate();  // also clears scripts and logs
bool active();

void scriptMessages(const std::vector<Press>& presses);
std::vector<ShownMessage>& messageLog();

void setDialogResponder(std::function<void(QDialog*)> responder);
void scriptFolders(const QStringList& folders);  // "" = cancelled

// Called by the services.
void dialogShown(QDialog* form);
bool takeFolder(QString& folder);
Press takeMessagePress(bool& scripted);

}  // namespace seam
