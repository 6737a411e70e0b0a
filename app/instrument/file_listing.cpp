/*
 * Fills and maintains the two file panes of a file window: the instrument pane from the link's
 * file catalog and the PC pane from the current PC folder, both filtered by a kind mask and by
 * name checks. Each listing hides and clears its pane, adds rows through the same row builders,
 * and then ends in finishListing, which sorts or reapplies the stored order and restores focus.
 * Sort state lives as dynamic properties on each QTreeWidget (column, direction, automatic flag),
 * shared by the listings, TrfSortByColumn and TrfNewPcFolder. New folder and rename act on disk in
 * PcFolder and then patch the affected row instead of listing again.
 */
#include "instrument/file_listing.h"
#include "instrument/identification.h"

#include "instrument/file_kinds.h"
#include "shell/folder_answers.h"
#include "shell/link_calls.h"
#include "instrument/list_names.h"
#include "instrument/pane_icons.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace {

// Names of the dynamic properties kept on each pane: the column of the last sort, its direction,
// and whether later refills must repeat that sort. TrfResetSort sets them to column 0, descending
// and off.
constexpr const char* kSortColumn = "lumivoSortColumn";
constexpr const char* kSortAscending = "lumivoSortAscending";
constexpr const char* kAutoSort = "lumivoAutoSort";

// Two-digit text padded with zeros: 7 gives "07", 12 stays "12".
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// The name up to its last dot: "A.B.csv" gives "A.B". A name without a dot comes back whole.
QString baseName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

// The extension including its dot, e.g. ".csv"; empty when there is no dot, so two names without
// dots have equal extensions in TrfRenamePc.
QString extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

// Linear search of the top-level rows by key; both row builders call it, so a name listed twice
// gives one row.
bool keyTaken(const QTreeWidget* list, const QString& key) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (TrfItemKey(list->topLevelItem(i)) == key) return true;
    return false;
}

// Shared last step of both listings: sort when asked, else keep the pane's automatic order.
// A pane that had the keyboard focus before it was hidden for the refill gets it back.
void finishListing(QTreeWidget* list, bool sort, bool hadFocus) {
    if (sort) {
        list->setProperty(kAutoSort, false);
        // The last header is always the hidden sort-key column, also in a names-only pane whose
        // date and time headers are gone (counting its headers would land on the date element).
        TrfSortByColumn(list, int16_t(pane::ElementSortKey));
    } else if (list->property(kAutoSort).toBool()) {
        // Reapplies the stored column and direction without flipping it, so a refresh keeps the
        // order last chosen.
        list->sortItems(list->property(kSortColumn).toInt(),
                        list->property(kSortAscending).toBool() ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // The refilled pane starts with no current and no selected row.
    list->setCurrentItem(nullptr);
    list->clearSelection();
    list->setVisible(true);
    TrfFitColumns(list);
    if (hadFocus) list->setFocus();
    list->viewport()->update();
}

// Folder rows are keyed "F" plus the name, which TrfListItemIsFolder tests. The hidden key "+name"
// sorts before the "-name" of files because '+' comes before '-', so an ascending key sort puts
// folders first. That key text is written only when withColumns is set.
void addFolderItem(QTreeWidget* list, const QString& name, bool withColumns) {
    const QString key = QStringLiteral("F") + name;
    if (keyTaken(list, key)) return;
    auto* item = new PaneItem;
    item->setText(0, name);
    item->setKey(key);
    item->setIcon(0, PaneIcon(QStringLiteral("ClosedFolder")));
    // Editable so that editItem can open the label; the pane's edit triggers are off, so no click
    // starts an edit.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (withColumns) item->setText(3, QStringLiteral("+") + name);
    list->addTopLevelItem(item);
    item->setSelected(false);
}

}  // namespace

// The date column orders by the stored StampRole value, never by the shown text. Rows listed with
// years 1999 and 2024 sort in that order, although their texts "31/12/99" and "01/01/24" would
// compare the other way. Every other column compares text without regard to letter case.
bool PaneItem::operator<(const QTreeWidgetItem& other) const {
    // A row that is not in a view compares by column 0.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == pane::ElementDate) {
        // Chronological by the listed numbers; rows without a date (folders) come first.
        const QDateTime a = data(0, pane::StampRole).toDateTime();
        const QDateTime b = other.data(0, pane::StampRole).toDateTime();
        if (a.isValid() != b.isValid()) return !a.isValid();
        if (a.isValid() && a != b) return a < b;
        // With equal or missing stamps, a row without date text goes before one with date text;
        // otherwise the two count as equal.
        if (text(1).isEmpty() != other.text(1).isEmpty()) return text(1).isEmpty();
        return false;
    }
    return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
}

// The view's own sorting stays off, so rows reorder only through explicit sortItems calls.
QTreeWidget* TrfCreatePane(QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(4);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Time"), QString()});
    // Column 3 holds the sort key and is never shown.
    list->setColumnHidden(3, true);
    // The name column takes the room the date and time leave, not the last column.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(false);
    TrfResetSort(list);
    return list;
}

// The width left after the date and time columns goes to the name column. With a viewport of 300,
// a visible scroll bar of 16, a date column of 70 and a time column of 60, the name column is 154.
// It never drops below the header's minimum section size.
void TrfFitColumns(QTreeWidget* list) {
    int rest = list->maximumViewportSize().width();
    // isVisibleTo checks against the pane itself, so the scroll bar still counts while the pane is
    // hidden for a refill.
    if (list->verticalScrollBar()->isVisibleTo(list)) rest -= list->verticalScrollBar()->sizeHint().width();
    for (int column : {int(pane::ElementDate), 2}) {
        // The hidden date and time columns of a names-only kind take no width.
        if (list->isColumnHidden(column)) continue;
        list->resizeColumnToContents(column);
        rest -= list->columnWidth(column);
    }
    list->setColumnWidth(0, std::max(rest, list->header()->minimumSectionSize()));
}

void TrfResetSort(QTreeWidget* list) {
    list->setProperty(kSortColumn, 0);
    list->setProperty(kSortAscending, false);
    list->setProperty(kAutoSort, false);
}

// A null item gives an empty key.
QString TrfItemKey(const QTreeWidgetItem* item) { return item ? item->data(0, pane::KeyRole).toString() : QString(); }

bool TrfIsSafeName(const QString& name) {
    // Two dots anywhere are refused, so "a..csv" fails as well.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))) return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('"')) return false;
        // Control characters below space, and DEL.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    }
    return true;
}

QString TrfFindNoCase(const QString& folder, const QString& name, bool wantFolder) {
    // An empty name matches nothing, and the folder is not listed.
    if (name.isEmpty()) return QString();
    const QDir dir(folder);
    const QDir::Filters filter =
        (wantFolder ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files) | QDir::Hidden | QDir::System;
    // The first match in directory order is returned, spelled as it is on disk.
    for (const QString& entry : dir.entryList(filter, QDir::Unsorted))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    return QString();
}

QString TrfJoin(const QString& folder, const QString& name) {
    // No second slash is added when folder already ends in one: "C:/" and "a.csv" give "C:/a.csv".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

void TrfAddFileItem(QTreeWidget* list, const QString& fileName, int16_t year, int16_t month, int16_t day,
                    int16_t hour, int16_t minute, int16_t second) {
    // A file is keyed by its own name, so a name that arrives twice adds one row.
    if (keyTaken(list, fileName)) return;
    auto* item = new PaneItem;
    item->setText(0, fileName);
    item->setKey(fileName);
    // The year is kept to two digits in 0..99, also for negative years: 2024 gives 24, -1 gives
    // 99.
    item->setText(1, two(day) + QLatin1Char('/') + two(month) + QLatin1Char('/') + two(((year % 100) + 100) % 100));
    item->setText(2, two(hour) + QLatin1Char(':') + two(minute) + QLatin1Char(':') + two(second));
    // The sort key "-name" places files after the "+name" folders in an ascending key sort.
    item->setText(3, QStringLiteral("-") + fileName);
    const QDateTime stamp(QDate(year, month, day), QTime(hour, minute, second));
    // An impossible date or time, such as month 0 or hour 25, stores no stamp. In an ascending
    // date sort such a row then goes ahead of every dated row.
    if (stamp.isValid()) item->setData(0, pane::StampRole, stamp);
    item->setIcon(0, PaneIcon(QStringLiteral("File")));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    list->addTopLevelItem(item);
    item->setSelected(false);
}

bool TrfListInstrument(QTreeWidget* list, int32_t kindMask, bool sort) {
    // Focus is read before hiding, because a hidden widget loses it.
    const bool hadFocus = list->hasFocus();
    list->setVisible(false);
    list->clear();
    // Stays non-zero unless startFind reports success, so a failed link leaves the pane empty and
    // the result false.
    int16_t status = 1;
    bool noEntries = true;
    // The catalog search is for the current kind; the mask only filters the names that come back.
    ombrix::startFind(ModelInfo.Kind, status, noEntries);
    if (status == 0 && !noEntries) {
        for (;;) {
            const ombrix::Entry e = ombrix::scpiGetNextFile();
            // A failed entry read ends the loop. The result still reflects only the status from
            // startFind.
            if (e.status != 0) break;
            // Instrument folders are not listed. Names that fail the safety, kind or name-text
            // checks are dropped.
            if (!e.directory && TrfIsSafeName(e.name) && ModFileMatchesKinds(e.name, kindMask) &&
                CgIsValidNameText(baseName(e.name)))
                TrfAddFileItem(list, e.name, e.year, e.month, e.day, e.hour, e.minute, e.second);
            // The last flag arrives with a usable entry, which is added before the loop stops.
            if (e.last) break;
        }
    }
    finishListing(list, sort, hadFocus);
    return status == 0;
}

void TrfListPc(QTreeWidget* list, int32_t kindMask, bool sort) {
    const bool hadFocus = list->hasFocus();
    list->setVisible(false);
    list->clear();
    // An unreachable folder still ends with a visible, empty pane before the message appears.
    if (!FolderResponds(PcFolder)) {
        finishListing(list, sort, hadFocus);
        MsgShow(txt::MsgDriveNotReady);
        return;
    }
    const QDir dir(PcFolder);
    const QDir::Filters hidden = QDir::Hidden | QDir::System;
    // Folders come first, with no kind filter; files follow.
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, QDir::Unsorted))
        addFolderItem(list, fi.fileName(), true);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | hidden, QDir::Unsorted)) {
        const QString name = fi.fileName();
        if (!ModFileMatchesKinds(name, kindMask) || !CgIsValidNameText(baseName(name))) continue;
        // The last-modified time, in local time, split into the numbers that the row stores.
        const QDateTime t = fi.lastModified();
        TrfAddFileItem(list, name, int16_t(t.date().year()), int16_t(t.date().month()), int16_t(t.date().day()),
                       int16_t(t.time().hour()), int16_t(t.time().minute()), int16_t(t.time().second()));
    }
    finishListing(list, sort, hadFocus);
}

void TrfSortByColumn(QTreeWidget* list, int16_t element) {
    // Only elements 0 to 3 exist; any other value leaves the pane unchanged.
    if (element < 0 || element > 3) return;
    if (element == pane::ElementDate) {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            // Rows that have date text are tagged with it, so the locale rewrite below touches
            // only those rows and never folders.
            if (!item->text(1).isEmpty()) item->setData(1, pane::TagRole, item->text(1));
        }
    }
    // Every call flips the stored direction, so sorting a column twice reverses it; after
    // TrfResetSort the first sort is ascending.
    const bool ascending = !list->property(kSortAscending).toBool();
    list->setProperty(kSortAscending, ascending);
    list->setProperty(kSortColumn, int(element));
    // From now on, refills repeat this column and direction.
    list->setProperty(kAutoSort, true);
    list->sortItems(element, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (element == pane::ElementDate) {
        // The sorted date cells show the system's short date of the listed date.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            const QDateTime stamp = item->data(0, pane::StampRole).toDateTime();
            if (!item->data(1, pane::TagRole).toString().isEmpty() && stamp.isValid())
                item->setText(1, QLocale().toString(stamp.date(), QLocale::ShortFormat));
        }
    }
}

void TrfSelectAll(QTreeWidget* list) {
    list->setVisible(false);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        // Only file rows end up selected; folder rows are deselected even if they were selected
        // before.
        item->setSelected(!TrfListItemIsFolder(item));
    }
    list->setVisible(true);
}

bool TrfAnySelected(const QTreeWidget* list) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected()) return true;
    return false;
}

// Unlike TrfCountSelected, this leaves folder rows out of the count.
int16_t TrfCountSelectedFiles(const QTreeWidget* list) {
    int16_t n = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->isSelected() && !TrfListItemIsFolder(item)) ++n;
    }
    return n;
}

int16_t TrfCountSelected(const QTreeWidget* list) {
    int16_t n = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected()) ++n;
    return n;
}

bool TrfListItemIsFolder(const QTreeWidgetItem* item) {
    // File rows are keyed by their label alone, so a file named "Fx" (key "Fx", not "FFx") is
    // never taken for a folder.
    return item && TrfItemKey(item) == QStringLiteral("F") + item->text(0);
}

void TrfNewPcFolder(QTreeWidget* list) {
    // Clears the selection so the new folder becomes the only selected row.
    for (QTreeWidgetItem* item : list->selectedItems()) item->setSelected(false);
    // A name is taken when a folder or a file already holds it, ignoring letter case.
    auto taken = [](const QString& name) {
        return !TrfFindNoCase(PcFolder, name, true).isEmpty() || !TrfFindNoCase(PcFolder, name, false).isEmpty();
    };
    QString name = QStringLiteral("New Folder");
    // Tries "New Folder", then "New Folder (2)", "New Folder (3)" and so on; past 32767 it gives
    // up with the create error.
    for (int n = 2; taken(name); ++n) {
        if (n > 32767) {
            MsgShow(txt::MsgCreateFolderError);
            return;
        }
        name = QStringLiteral("New Folder (%1)").arg(n);
    }
    if (!QDir(PcFolder).mkdir(name)) {
        MsgShow(txt::MsgCreateFolderError);
        return;
    }
    // The row is added without sort-key text and then searched by key, since addFolderItem returns
    // nothing and keeps any existing row with that key.
    addFolderItem(list, name, false);
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < list->topLevelItemCount() && !item; ++i)
        if (TrfItemKey(list->topLevelItem(i)) == QStringLiteral("F") + name) item = list->topLevelItem(i);
    if (!item) return;
    // When an automatic order is active, sorting again in the stored order moves the new row to
    // its place.
    if (list->property(kAutoSort).toBool())
        list->sortItems(list->property(kSortColumn).toInt(),
                        list->property(kSortAscending).toBool() ? Qt::AscendingOrder : Qt::DescendingOrder);
    item->setSelected(true);
    // NoUpdate makes the row current without touching the selection just set; editItem then opens
    // its label.
    list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    list->setFocus();
    list->editItem(item, 0);
}

bool TrfRenamePcFolder(const QString& oldName, const QString& newName) {
    // Both names are relative to PcFolder; the result is false when the rename fails.
    return QDir(PcFolder).rename(oldName, newName);
}

void TrfRenamePc(QTreeWidget* list, QTreeWidgetItem* row, QString& newName, bool& cancel) {
    // Blanks only: a tab or other white space stays part of the name (and is refused as such).
    newName = conTrimBlanks(newName);
    // Setting cancel to true rejects the edit. A file name change that differs only in letter case
    // returns with cancel unset and nothing changed on disk.
    if (newName.isEmpty()) {
        MsgShow(txt::MsgNameMissing);
        cancel = true;
        return;
    }
    // With no row, the edit is rejected without a message.
    if (!row) {
        cancel = true;
        return;
    }
    const QString key = TrfItemKey(row);
    const QString noun = LangGetString(ModelInfo.Noun);
    // The entry acted on is the one of the row's exact name; letter case is ignored only
    // when asking whether another entry already holds the new name.
    auto taken = [&](bool folder) { return !TrfFindNoCase(PcFolder, newName, folder).isEmpty(); };
    const QString ownPath = TrfJoin(PcFolder, row->text(0));
    // This branch runs for file rows, and also for a folder row whose folder is gone; that row's
    // "F" key then names no file, and the edit is rejected.
    if (!TrfListItemIsFolder(row) || !QFileInfo(ownPath).isDir()) {
        const QFileInfo file(TrfJoin(PcFolder, key));
        // If the row's file has vanished or is a folder, the edit is rejected silently and focus
        // returns to the pane.
        if (key.isEmpty() || !file.exists() || file.isDir()) {
            cancel = true;
            list->setFocus();
            return;
        }
        // Renaming "data.csv" to "DATA.CSV" is case-only: the row's own file then matches the new
        // name and must not count as taken, while a folder with that name still does.
        const bool caseOnly = newName.compare(key, Qt::CaseInsensitive) == 0;
        if (taken(true) || (!caseOnly && taken(false))) {
            MsgShow1(txt::MsgAlreadyExists, newName);
            cancel = true;
            return;
        }
        if (!CgIsValidNameText(baseName(newName))) {
            MsgShow2(txt::MsgInvalidName, newName, noun);
            cancel = true;
            return;
        }
        // A case-only change passes the checks above and leaves the file untouched.
        if (caseOnly) return;
        // Only the letter case of the extension may change: "a.csv" to "b.CSV" passes, "a.csv" to
        // "b.txt" is refused, and a name without a dot needs a new name without a dot.
        if (extensionOf(newName).toLower() != extensionOf(key).toLower()) {
            MsgShow(txt::MsgCannotRenameExtension);
            cancel = true;
            return;
        }
        const QString newPath = TrfJoin(PcFolder, newName);
        // Exact existence is checked again after the case-insensitive search.
        if (!TrfIsSafeName(newName) || QFileInfo::exists(newPath)) {
            MsgShow1(txt::MsgAlreadyExists, newName);
            cancel = true;
            return;
        }
        // A failed move is rejected without a message.
        if (!QFile::rename(file.filePath(), newPath)) {
            cancel = true;
            return;
        }
        // The file gets its new base name, then the row's label and key follow the file.
        CgRenameListInFile(newPath, baseName(newName));
        row->setText(0, newName);
        row->setData(0, pane::KeyRole, newName);
        return;
    }
    // A folder keeps to its own folder: no separator, no "." or "..".
    if (newName == QLatin1String(".") || newName == QLatin1String("..") || newName.contains(QLatin1Char('/')) ||
        newName.contains(QLatin1Char('\\')) || newName.contains(QChar(0))) {
        MsgShow2(txt::MsgInvalidName, newName, noun);
        cancel = true;
        return;
    }
    // A change of letter case alone is refused too: the folder itself holds the name.
    if (taken(true) || taken(false)) {
        MsgShow1(txt::MsgAlreadyExists, newName);
        cancel = true;
        return;
    }
    if (!TrfRenamePcFolder(row->text(0), newName)) {
        MsgShow(txt::MsgRenameFolderError);
        cancel = true;
        return;
    }
    row->setText(0, newName);
    // The key is rebuilt as "F" plus the new name, so TrfListItemIsFolder still holds.
    row->setData(0, pane::KeyRole, QStringLiteral("F") + newName);
}
