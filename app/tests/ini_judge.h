#pragma once
// The settings file as Python's configparser reads it: sections with their entries in file
// order, for the tests that judge what the program wrote from outside.
#include "test_paths.h"
#include "judge_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace inijudge {

inline QString judgeScript() { return testpaths::testScript(QStringLiteral("shell_ini_judge.py")); }

// Sections with their entries in file order, as configparser reads them.
inline QJsonArray readBack(const QString& file) {
    QString python = qEnvironmentVariable("LUMIVO_PYTHON");
    if (python.isEmpty()) python = QStringLiteral("/usr/bin/python3");
    const JudgeResult r = runJudge(python, {judgeScript(), file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).array();
}

inline QStringList sectionNames(const QJsonArray& doc) {
    QStringList names;
    for (const auto& s : doc) names << s.toArray()[0].toString();
    return names;
}

inline QJsonArray entries(const QJsonArray& doc, const QString& section) {
    for (const auto& s : doc)
        if (s.toArray()[0].toString() == section) return s.toArray()[1].toArray();
    return {};
}

inline QStringList keysOf(const QJsonArray& doc, const QString& section) {
    QStringList keys;
    for (const auto& e : entries(doc, section)) keys << e.toArray()[0].toString();
    return keys;
}

inline QString valueOf(const QJsonArray& doc, const QString& section, const QString& key) {
    for (const auto& e : entries(doc, section))
        if (e.toArray()[0].toString() == key) return e.toArray()[1].toString();
    return QStringLiteral("<missing>");
}

}  // namespace inijudge
