#pragma once
// Help > About: the About box FmAbout and, from it, the version list FmInfo of the
// system's own files.
#include "shell/dialog_stack.h"

#include <QString>

#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Product constants fixed at build time.
inline constexpr const char* PrjProductName = "Lumivo";
inline constexpr const char* PrjVersionMajor = "4";
inline constexpr const char* PrjVersionMinor = "3";
inline constexpr const char* PrjVersionRevision = "0";
inline constexpr int PrjBuildNumber = 0;
inline constexpr const char* PrjTestName = "";
QString PrjVersion();  // "4.3.0"
// The product variant the editors and screen windows ask for: this program is variant 1.
inline constexpr int16_t PrjVariant() { return 1; }
// Error hook of the editors and screen windows; this build reports nothing through it.
inline void DbgReportError(const QString& /*procedure*/, int32_t /*number*/) {}

void AboutShow();

class FmAbout : public StackedDialog {
    Q_OBJECT
public:
    explicit FmAbout(QWidget* parent = nullptr);
    void dlgLoad() override;
    QString versionLine() const;
    QPushButton* BtClose;
    QPushButton* BtHelp;
    QPushButton* BtInfo;
    QLabel* LbProd;
    QLabel* LbUse1;
    QLabel* LbCopy;
    QLabel* LbVers;
};

struct InfoRow {
    QString name;
    QString fileVersion;
    QString productVersion;
};

// The version of a file; found is false when it carries no version (or is missing).
void InfoFileVersion(const QString& path, QString& fileVersion, QString& productVersion, bool& found);
// The rows of the version list for the files in folder.
QList<InfoRow> InfoRows(const QString& folder);

class FmInfo : public StackedDialog {
    Q_OBJECT
public:
    explicit FmInfo(QWidget* parent = nullptr);
    void dlgLoad() override;
    void InfoFillList();
    QPlainTextEdit* TbInfo;
    QPushButton* BtClose;
    QPushButton* BtHelp;
};
