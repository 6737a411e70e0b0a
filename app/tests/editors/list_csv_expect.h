#pragma once
// The bytes a list editor's CSV file must hold, built by list_csv_expect.py from a JSON
// description of the list, independently of the program's writers.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "judge_process.h"
#include "test_paths.h"

inline QByteArray expectedCsv(const char* kind, const QJsonObject& list) {
    QTemporaryDir dir;
    const QString source = dir.filePath("list.json"), target = dir.filePath("expected.csv");
    QFile json(source);
    if (!json.open(QIODevice::WriteOnly)) return {};
    json.write(QJsonDocument(list).toJson());
    json.close();
    QString python = qEnvironmentVariable("LUMIVO_PYTHON");
    if (python.isEmpty()) python = QStringLiteral("/usr/bin/python3");
    const QString script = testpaths::testScript(QStringLiteral("editors/list_csv_expect.py"));
    const JudgeResult r = runJudge(python, {script, QString::fromLatin1(kind), source, target});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile out(target);
    if (!out.open(QIODevice::ReadOnly)) return {};
    return out.readAll();
}
