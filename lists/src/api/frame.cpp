/*
 * Holds the frame's out-of-line helpers: mapping a caught failure to a code through the handler
 * list, and turning ANSI arguments into UTF-16 text or UTF-8 paths.
 */
#include "api/frame.h"

#include "text/cp1252.h"

namespace dorvane::api {

int16_t classify(const std::exception& e, Handlers handlers) {
    for (const Handler& h : handlers) {
        if (h.takes(e, h.parameterId)) {
            // Text is kept only for handlers with keepText; the others leave the earlier text in
            // place.
            if (h.keepText) setLastExceptionText(e);
            return h.code;
        }
    }
    setLastExceptionText(e);
    return 7;
}

bool isNullText(const char* const* text) { return text == nullptr || *text == nullptr; }

std::u16string textArgument(const char* const* text, size_t maxChars) {
    if (isNullText(text)) return {};
    std::u16string wide = text::ansiToUtf16(*text);
    // Counts UTF-16 code units, not characters.
    if (wide.size() > maxChars) wide.resize(maxChars);
    return wide;
}

std::string pathArgument(int16_t* err, const char* const* path) {
    if (isNullText(path)) {
        *err = 4;
        return {};
    }
    return text::ansiToUtf8(*path);
}

}  // namespace dorvane::api
