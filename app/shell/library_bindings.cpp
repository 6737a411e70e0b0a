#include "shell/library_bindings.h"

#include "oleaut/bstr.h"
#include "text/cp1252.h"

#include <algorithm>

namespace libs {

AnsiText::AnsiText(const QString& text)
    : bytes_(text::utf16ToAnsi(text.toStdU16String())),
      exact_(QString::fromStdU16String(text::ansiToUtf16(bytes_)) == text) {}

namespace {

// Only a byte-order mark in front asks for Qt's UTF-16 decoder (it drops or swaps by it); any
// other text is the very units, copied without it: the editors read 1024 rows of texts.
bool startsWithByteOrderMark(std::u16string_view text) {
    return !text.empty() && (text.front() == u'\uFEFF' || text.front() == u'\uFFFE');
}

}  // namespace

QString takeUtf16(BSTR s) {
    const std::u16string_view view = oleaut::utf16View(s);
    QString text = startsWithByteOrderMark(view) ? QString::fromUtf16(view.data(), qsizetype(view.size()))
                          : QString(reinterpret_cast<const QChar*>(view.data()), qsizetype(view.size()));
    oleaut::freeString(s);
    return text;
}

void takeUtf16Into(QString& target, BSTR s) {
    const std::u16string_view view = oleaut::utf16View(s);
    if (s && !startsWithByteOrderMark(view) && !target.isNull() && target.size() == qsizetype(view.size()) &&
        std::equal(view.begin(), view.end(), reinterpret_cast<const char16_t*>(target.constData()))) {
        oleaut::freeString(s);
        return;
    }
    target = takeUtf16(s);
}

QString takeAnsi(BSTR s) {
    if (!s) return QString();
    QString text = QString::fromStdU16String(text::ansiToUtf16(oleaut::byteView(s)));
    oleaut::freeString(s);
    return text;
}

}  // namespace libs
