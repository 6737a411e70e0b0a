#include "shell/library_bindings.h"

#include "oleaut/bstr.h"
#include "text/cp1252.h"

namespace libs {

AnsiText::AnsiText(const QString& text)
    : bytes_(text::utf16ToAnsi(text.toStdU16String())),
      exact_(QString::fromStdU16String(text::ansiToUtf16(bytes_)) == text) {}

QString takeUtf16(BSTR s) {
    const std::u16string_view view = oleaut::utf16View(s);
    // Only a byte-order mark in front asks for the decoder (it drops or swaps by it); any
    // other text is the very units, copied without it: the editors read 1024 rows of texts.
    const bool marked = !view.empty() && (view.front() == u'\uFEFF' || view.front() == u'\uFFFE');
    QString text = marked ? QString::fromUtf16(view.data(), qsizetype(view.size()))
                          : QString(reinterpret_cast<const QChar*>(view.data()), qsizetype(view.size()));
    oleaut::freeString(s);
    return text;
}

QString takeAnsi(BSTR s) {
    if (!s) return QString();
    QString text = QString::fromStdU16String(text::ansiToUtf16(oleaut::byteView(s)));
    oleaut::freeString(s);
    return text;
}

}  // namespace libs
