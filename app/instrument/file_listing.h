#pragma once
// The two panes of a file window: rows, listings, sorting, selection, and the PC-side
// operations new folder and rename. A row keeps the name as text, the file name as key
// ("F" and the name for a folder), date, time and sort-key columns, and the numeric date
// and time it was listed with: file times and date sorting use those numbers, never the
// shown text read back through the locale.
#include <QDateTime>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cstdint>

namespace pane {
inline constexpr int KeyRole = Qt::UserRole;        // column 0: the row's key
inline constexpr int StampRole = Qt::UserRole + 1;  // column 0: listed date and time (QDateTime)
inline constexpr int TagRole = Qt::UserRole + 2;    // column 1: the date text before a date sort
inline constexpr int ElementDate = 1;
inline constexpr int ElementSortKey = 3;
}  // namespace pane

// One pane row; orders by its numeric date for the date element, else by text.
class PaneItem : public QTreeWidgetItem {
public:
    PaneItem() = default;
    bool operator<(const QTreeWidgetItem& other) const override;
    QString key() const { return data(0, pane::KeyRole).toString(); }
    void setKey(const QString& key) { setData(0, pane::KeyRole, key); }
    QDateTime stamp() const { return data(0, pane::StampRole).toDateTime(); }
};

// A pane list view with four columns ("Name", "Date", "Time", hidden sort key), several
// rows selectable; sorting on the name header uses the sort key.
QTreeWidget* TrfCreatePane(QWidget* parent);
// Date and time columns as wide as their widest text or header (the design widths are
// too narrow for the fonts we use); the name column takes the rest of the pane's width.
void TrfFitColumns(QTreeWidget* list);
// Back to the state of a new pane: no automatic sorting, the next sort ascending.
void TrfResetSort(QTreeWidget* list);

QString TrfItemKey(const QTreeWidgetItem* item);

// False when the catalog could not be read (the link failed or is gone): the pane is then
// empty, never the rows of an earlier listing.
bool TrfListInstrument(QTreeWidget* list, int32_t kindMask, bool sort);
void TrfListPc(QTreeWidget* list, int32_t kindMask, bool sort);
void TrfAddFileItem(QTreeWidget* list, const QString& fileName, int16_t year, int16_t month, int16_t day,
                    int16_t hour, int16_t minute, int16_t second);
void TrfSortByColumn(QTreeWidget* list, int16_t element);
void TrfSelectAll(QTreeWidget* list);
bool TrfAnySelected(const QTreeWidget* list);
int16_t TrfCountSelectedFiles(const QTreeWidget* list);
int16_t TrfCountSelected(const QTreeWidget* list);
bool TrfListItemIsFolder(const QTreeWidgetItem* item);
void TrfNewPcFolder(QTreeWidget* list);
// Renames the file or folder of row (the row whose label was edited; the current row may
// have moved on by the time the edit ends).
void TrfRenamePc(QTreeWidget* list, QTreeWidgetItem* row, QString& newName, bool& cancel);
bool TrfRenamePcFolder(const QString& oldName, const QString& newName);

// A catalog or typed name that may become a local file name and a quoted command
// argument: no "/", "\", "..", control character or double quote, not "." alone.
bool TrfIsSafeName(const QString& name);
// The actual name of an entry of folder that equals name apart from letter case, or an
// empty text; wantFolder selects folders, else files.
QString TrfFindNoCase(const QString& folder, const QString& name, bool wantFolder);
// folder + "/" + name.
QString TrfJoin(const QString& folder, const QString& name);
