/*
 * Converts text between the list library's forms and QString. takeText copies a BSTR into a
 * QString and frees it, and a null BSTR gives an empty string. ansi encodes through
 * text::utf16ToAnsi.
 */
#include "editors/list_library.h"

#include "oleaut/bstr.h"
#include "text/cp1252.h"

namespace listlib {

QString takeText(BSTR text) {
    if (!text) return QString();
    const std::u16string_view view = oleaut::utf16View(text);
    QString out = QString::fromUtf16(view.data(), qsizetype(view.size()));
    oleaut::freeString(text);
    return out;
}

std::string ansi(const QString& text) { return text::utf16ToAnsi(text.toStdU16String()); }

}  // namespace listlib
