#pragma once
// Message service: every notice, failure and question goes through here by string id.
// MsgShow(id) / MsgShow1(id, a) / MsgShow2 show an OK box; MsgAskYesNo(id) returns 6 or 7;
// MsgAskYesNoCancel returns 6, 7 or 2; MsgAskAllButtons1 / MsgAskNoToAll1 belong to a
// series: before each item test YesToAll / NoToAll, ask only when neither is set, and
// clear both when the series ends (the service never clears them). MsgAskOnce asks once
// until MsgForgetAnswer. The help context of every box is its string id. Only one box is
// open at a time: a request made while one is open waits (messages keep flowing).
// MsgProgramFailure is the plain failure report and never waits for the box.
#include <QString>

#include <cstdint>

enum MessageAnswer : int16_t { AnswerNone = 0, AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

namespace msgstyle {
inline constexpr int16_t Ok = 48;                 // exclamation, OK
inline constexpr int16_t YesNo = 36;              // question, Yes No
inline constexpr int16_t YesNoCancel = 35;        // question, Yes No Cancel
inline constexpr int16_t YesNoNoAllCancel = 38;   // question, Yes No NoToAll Cancel
inline constexpr int16_t AllButtons = 34;         // question, all five
}  // namespace msgstyle

struct MessageBoxType {
    int16_t Showing = 0;  // -1 while a box is open
    int16_t Style = 0;
    QString Text;
    int16_t HelpId = 0;
    int16_t Answer = 0;
};
extern MessageBoxType MessageBoxState;

extern int16_t YesToAll;
extern int16_t NoToAll;
extern int16_t DefaultToNo;
extern int16_t RememberedAnswer;

void MsgBoxRun(int16_t style, const QString& text, int16_t helpId);
void MsgShowText(const QString& text, int16_t id);
int16_t MsgAskText(const QString& text, int16_t style, int16_t id);

// While one lives, a file handed to the program from outside (File > Open, the command line,
// a download) is being read: every OK box that does not name the file already ends by naming
// it ("Could not open file %s."), so that a refused file among several is known.
class MsgNamingFile {
public:
    explicit MsgNamingFile(const QString& path);
    ~MsgNamingFile();
    MsgNamingFile(const MsgNamingFile&) = delete;
    MsgNamingFile& operator=(const MsgNamingFile&) = delete;

private:
    QString previous_;
};

void MsgShow(int16_t id);
void MsgShow1(int16_t id, const QString& a1);
void MsgShow2(int16_t id, const QString& a1, const QString& a2);
void MsgShowNum(int16_t id, int16_t n);
void MsgShowNum2(int16_t id, int16_t n1, int16_t n2);
int16_t MsgAskYesNo(int16_t id);
int16_t MsgAskYesNoDefNo(int16_t id);
int16_t MsgAskYesNoDefNo1(int16_t id, const QString& a1);
int16_t MsgAskYesNoCancel(int16_t id);
int16_t MsgAskYesNoCancel1(int16_t id, const QString& a1);
int16_t MsgAskNoToAll1(int16_t id, const QString& a1);
int16_t MsgAskAllButtons1(int16_t id, const QString& a1);
int16_t MsgAskOnce(int16_t id);
void MsgForgetAnswer();

void MsgNoMemory();
// id 0: the description of the error being handled (errorText); else the text of id.
void MsgShowError(int16_t id, const QString& errorText = QString());
void MsgShowVbError(const QString& procedure, int32_t errorNumber, const QString& description);
void MsgProgramFailure(const QString& procedure, const QString& text);
// Text of a plain failure report as it is shown (tests).
QString MsgProgramFailureText(const QString& procedure, const QString& text);
void MsgBusyText(int16_t id);
void MsgBusyText2(int16_t id, const QString& a1, const QString& a2);
void MsgBusyShowText(const QString& text);
