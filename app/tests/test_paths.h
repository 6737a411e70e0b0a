#pragma once
// Where the tests find the source tree and their Python judges.

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace testpaths {

// The source tree: from the test environment, else two levels above this file
// (__FILE__ can be relative to the build folder, so the environment comes first).
inline QString sourceDir() {
    const QString s = qEnvironmentVariable("LUMIVO_SOURCE_DIR");
    if (!s.isEmpty()) return s;
    return QDir::cleanPath(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/../.."));
}

// A judge script under the app's tests, by its path there ("editors/editor_csv_judge.py").
inline QString testScript(const QString& name) { return sourceDir() + QStringLiteral("/app/tests/") + name; }

}  // namespace testpaths
