#pragma once
// German regional settings for as long as the object lives: the C library, the C++ streams
// and Qt's default locale all take "," as the decimal point. Files meant for other programs
// must come out the same under them. Where the system has no German locale, one is built
// into a folder of the object's own (the locale sources come with Debian's "locales").
#include <QLocale>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>

#include "judge_process.h"

class CommaLocale {
public:
    CommaLocale() : oldC_(std::setlocale(LC_ALL, nullptr)), oldCpp_(std::locale()), oldQt_(QLocale()) {
        if (!std::setlocale(LC_ALL, kName)) {
            const QString target = built_.filePath(QString::fromLatin1(kName));
            runJudge(QStringLiteral("localedef"), {"-c", "-i", "de_DE", "-f", "UTF-8", target});
            ::setenv("LOCPATH", built_.path().toLocal8Bit().constData(), 1);
            ownPath_ = true;
            if (!std::setlocale(LC_ALL, kName)) return;
        }
        std::locale::global(std::locale(kName));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        active_ = true;
    }
    ~CommaLocale() {
        QLocale::setDefault(oldQt_);
        std::locale::global(oldCpp_);
        std::setlocale(LC_ALL, oldC_.c_str());
        if (ownPath_) ::unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // The locale came, and the C library and Qt both write "1,5" under it.
    bool inForce() const {
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        return active_ && std::string(probe) == "1,5" && QLocale().toString(1.5) == QStringLiteral("1,5");
    }

private:
    static constexpr const char* kName = "de_DE.UTF-8";
    std::string oldC_;
    std::locale oldCpp_;
    QLocale oldQt_;
    QTemporaryDir built_;
    bool ownPath_ = false;
    bool active_ = false;
};
