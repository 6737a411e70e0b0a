#pragma once
// Settings file Lumivo.ini beside the program, read whole once at start-up (IniReadAll)
// and written whole at close (IniWriteAll). Owners of a section read and write their keys
// with the typed helpers: IniReadBool(IniFileName(), "Window", "Toolbar", true), ...
// Values are stored as Windows-1252 text; numbers with "." as decimal point. Integers,
// longs, singles and colours that are out of range or above 0xFFFFFF read as the default.
// IniWriteString trims the value and strips CR, LF and NUL so no value can add an entry.
// Sections of other owners (folders, connections, [Print], [Screen]) are read and written
// by their owners, reached through the registration point (entry_points.h).
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <span>
#include <variant>

class QWidget;

// Flags of the menu module, stored in [Window]; the main window applies them after IniReadAll.
extern bool ToolbarVisible;
extern bool StatusBarVisible;
extern bool AutoTileOn;

// Program folder, ending in "/" (tests point it elsewhere; empty restores the default).
QString IniAppFolder();
void IniSetAppFolder(const QString& folder);
QString IniFileName();

bool IniReadBool(const QString& file, const QString& section, const QString& key, bool def);
uint8_t IniReadByte(const QString& file, const QString& section, const QString& key, uint8_t def);
int16_t IniReadInteger(const QString& file, const QString& section, const QString& key, int16_t def);
int32_t IniReadLong(const QString& file, const QString& section, const QString& key, int32_t def);
float IniReadSingle(const QString& file, const QString& section, const QString& key, float def);
int32_t IniReadColor(const QString& file, const QString& section, const QString& key, int32_t def);
QString IniReadString(const QString& file, const QString& section, const QString& key, const QString& def);
void IniReadFormPosition(const QString& file, const QString& section, const QString& prefix, float& left,
                         float& top, float& width, float& height);
// The PC folder of a kind as stored (or its default), before the test that it is there.
QString IniStoredModelPcPath(const QString& file, int16_t kind);
// The stored folder when it is there and answers (folder_answers.h), else the program folder.
QString IniReadModelPcPath(const QString& file, int16_t kind);
QString IniReadModelInstrPath(const QString& file, int16_t kind);

bool IniWriteBool(const QString& file, const QString& section, const QString& key, bool value);
bool IniWriteByte(const QString& file, const QString& section, const QString& key, uint8_t value);
bool IniWriteInteger(const QString& file, const QString& section, const QString& key, int16_t value);
bool IniWriteLong(const QString& file, const QString& section, const QString& key, int32_t value);
bool IniWriteSingle(const QString& file, const QString& section, const QString& key, float value);
bool IniWriteString(const QString& file, const QString& section, const QString& key, QString& value);
bool IniWriteString(const QString& file, const QString& section, const QString& key, const QString& value);
bool IniWriteFormPosition(const QString& file, const QString& section, const QString& prefix, float left,
                          float top, float width, float height);
bool IniWriteModelPcPath(const QString& file, int16_t kind, const QString& path);
bool IniWriteModelInstrPath(const QString& file, int16_t kind, const QString& path);

// One key of a section tied to the variable it is read into and written from, with the
// default a missing or unreadable value reads as. A section's keys are one table of these,
// which IniReadFields and IniWriteFields both walk (writing in the table's order):
//   IniField fields[] = {{"Toolbar", &ToolbarVisible, true}, {"ColBg", &s.ColBg, 0xFFFFFF, IniField::Color}};
struct IniField {
    enum Form {
        Plain,
        Color,     // a 32-bit colour: above 0xFFFFFF reads as the default
        FormLeft,  // the left edge of a form position: below -1 reads as -1 (IniReadFormPosition)
    };
    IniField(QString key, bool* v, bool def) : key(std::move(key)), value(v), def(def) {}
    IniField(QString key, uint8_t* v, uint8_t def) : key(std::move(key)), value(v), def(def) {}
    IniField(QString key, int16_t* v, int16_t def) : key(std::move(key)), value(v), def(def) {}
    IniField(QString key, int32_t* v, int32_t def, Form form = Plain)
        : key(std::move(key)), value(v), def(def), form(form) {}
    IniField(QString key, float* v, float def, Form form = Plain)
        : key(std::move(key)), value(v), def(def), form(form) {}
    IniField(QString key, QString* v, QString def) : key(std::move(key)), value(v), def(0), text(std::move(def)) {}
    QString key;
    std::variant<bool*, uint8_t*, int16_t*, int32_t*, float*, QString*> value;
    double def;
    Form form = Plain;
    QString text;  // the default of a text
};
void IniReadFields(const QString& file, const QString& section, std::span<const IniField> fields);
void IniWriteFields(const QString& file, const QString& section, std::span<const IniField> fields);

// Locale-independent number text as written to the file ("1.5", "-3", "15360").
QString IniNumberText(double value);

// [Lumivo] window keys. Read returns WinState (0 normal, 1 minimized, 2 maximized) and
// sets the main window's state and normal geometry (twips in the file, pixels on screen).
int16_t IniReadWindow(const QString& file, QWidget* mainWindow);
void IniWriteWindow(const QString& file, QWidget* mainWindow);
// [File] Path and Name: the File menu's LastFile record.
void IniReadLastFile(const QString& file);
void IniWriteLastFile(const QString& file);
// Whole file; IniReadAll returns WinState for AppInfo. IniWriteAll tells the user when the
// file could not take the settings, and why: what is not saved is lost at the end of the run;
// and when lines no setting reads were left out to keep the file within what is read.
int16_t IniReadAll(QWidget* mainWindow);
void IniWriteAll(QWidget* mainWindow);

// [intl] / [windows] of the system settings.
int16_t IniGetDateOrder();
QString IniGetDecimalSeparator();
QString IniGetListSeparator();
QString IniGetDefaultPrinter();
// Dates are days since 30 December 1899 with the time as fraction.
QString IniFormatShortDate(double date);
QString IniFormatLongTime(double date);
