#pragma once
// List-library error codes as the user sees them: one message per code, by string id.
// Codes without a message of their own (7 among them) show txt::MsgListIoUnspecified with
// the text of the library's last exception.
#include <QString>

#include <cstdint>

// The message id of a code; txt::MsgListIoUnspecified for a code without a message of its own.
int16_t EdListErrorMessageId(int16_t code);
// Shows the code's message; line >= 0 fills its "%s", a negative line leaves it.
void EdShowListError(int16_t code, int16_t line, bool show);
// The text of the list library's last exception.
QString EdGetExceptionText();
// Shows the code a list file's load or save returned. Those calls keep the text of a
// serialisation failure (codes 52 to 55), whose message alone says only its class: the
// library's reason follows it ("File holds a list of another kind"). Other codes as
// EdShowListError shows them.
void EdShowListFileError(int16_t code, int16_t line);
