#pragma once
// The image combos above the panes of a file window. CmbPc follows PcFolder: short (only
// the current folder, Tag "0") until it drops down, then full (Tag "1": every mounted
// volume as a drive and the levels of the current folder below its drive). A drive is a
// mounted volume; its root folder is the volume's mount point. CmbInstr shows the
// instrument's current directory; filling it is the file window's link test.
#include <QComboBox>
#include <QString>

namespace combo {
inline constexpr int KeyRole = Qt::UserRole;
inline constexpr int IndentRole = Qt::UserRole + 1;
inline constexpr int ImageRole = Qt::UserRole + 2;
}  // namespace combo

// Gives a combo the indented drop-down list of an image combo.
void ComboPrepare(QComboBox* box);
QString ComboTag(const QComboBox* box);

void ComboPcShowCurrent(QComboBox* box);
void ComboPcFill(QComboBox* box);
void ComboPcSelectCurrent(QComboBox* box);
void ComboPcUp(QComboBox* box);
void ComboPcOpen(QComboBox* box, const QString& name);
// Call after the user chose the item at index.
void ComboPcChoose(QComboBox* box, int index);
bool ComboInstrInit(QComboBox* box);
bool ComboIsRoot(const QString& instrumentPath);

// The PC folder tests of the combos and the file window.
QString PcDriveRoot(const QString& folder);
bool PcIsRootFolder(const QString& folder);
QString PcParentFolder(const QString& folder);
