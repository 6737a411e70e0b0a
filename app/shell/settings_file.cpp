#include "shell/settings_file.h"

#include "dynlib/dynlib.h"
#include "locale/locale.h"
#include "profile/profile.h"
#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "shell/folder_answers.h"
#include "shell/list_kinds.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "shell/twips.h"
#include "shell/utilities.h"
#include "text_ids.h"

#include <downloads/open_files.h>

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

// Defaults used until the [Window] section is read; kWindowFields binds them to their keys.
bool ToolbarVisible = true;
bool StatusBarVisible = true;
bool AutoTileOn = false;

namespace {

// Passed to profile::getString as the buffer size.
constexpr int kReadBuffer = 255;  // 254 characters come back at most
const QString kProduct = QStringLiteral("Lumivo");

// Empty until IniSetAppFolder is called; IniAppFolder then falls back to the program folder.
QString gAppFolder;

// File names are local paths; only values are Windows-1252 text.
std::string path(const QString& file) { return file.toStdString(); }

// The default goes through the same ANSI conversion as the value, and the result is trimmed, so
// stored blanks at either end are lost.
QString readText(const QString& file, const QString& section, const QString& key, const QString& def) {
    return GnlFromAnsi(profile::getString(path(file), GnlToAnsi(section), GnlToAnsi(key), GnlToAnsi(def), kReadBuffer)).trimmed();
}


QSize screenSize() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // With no primary screen, a 1024 by 768 pixel size stands in.
    return s ? s->geometry().size() : QSize(1024, 768);
}

}  // namespace

QString IniAppFolder() {
    QString f = gAppFolder.isEmpty() ? QString::fromStdString(dynlib::programFolder()) : gAppFolder;
    // A trailing '/' is always added, so callers can append file names directly.
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}

void IniSetAppFolder(const QString& folder) { gAppFolder = folder; }

QString IniFileName() { return IniAppFolder() + kProduct + QStringLiteral(".ini"); }

QString IniNumberText(double value) {
    // Whole values under 1e15 are written with no decimal part: 12.0 becomes "12". Others keep 7
    // significant digits: 0.1234567891 becomes "0.1234568".
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', 7);  // a Single holds 7 significant digits
}

bool IniReadBool(const QString& file, const QString& section, const QString& key, bool def) {
    // Only a stored 1 reads as true; 2 or -1 read as false. The default is passed as 1 or 0, so a
    // missing key gives back def.
    return profile::getInt(path(file), GnlToAnsi(section), GnlToAnsi(key), def ? 1 : 0) == 1;
}

uint8_t IniReadByte(const QString& file, const QString& section, const QString& key, uint8_t def) {
    // Only the low 8 bits are kept: 300 reads as 44 and -1 as 255.
    return uint8_t(profile::getInt(path(file), GnlToAnsi(section), GnlToAnsi(key), def) & 0xFF);
}

int16_t IniReadInteger(const QString& file, const QString& section, const QString& key, int16_t def) {
    // The default is passed as text, so a missing key parses back to def. Text that does not parse
    // also gives def through value_or.
    return GnlIntFromText(readText(file, section, key, IniNumberText(def))).value_or(def);
}

int32_t IniReadLong(const QString& file, const QString& section, const QString& key, int32_t def) {
    return GnlLongFromText(readText(file, section, key, IniNumberText(def))).value_or(def);
}

float IniReadSingle(const QString& file, const QString& section, const QString& key, float def) {
    const double v = GnlVal(readText(file, section, key, IniNumberText(def)));
    // A value beyond float range returns def rather than an infinity. NaN passes this test and
    // comes back as NaN.
    if (std::fabs(v) > double(std::numeric_limits<float>::max())) return def;
    return float(v);
}

int32_t IniReadColor(const QString& file, const QString& section, const QString& key, int32_t def) {
    const int32_t v = IniReadLong(file, section, key, def);
    // A value needing more than 24 bits falls back to def.
    return v > 0xFFFFFF ? def : v;
}

QString IniReadString(const QString& file, const QString& section, const QString& key, const QString& def) {
    return readText(file, section, key, def);
}

void IniReadFormPosition(const QString& file, const QString& section, const QString& prefix, float& left,
                         float& top, float& width, float& height) {
    // -1 marks a missing value. Afterwards only left is raised to -1 when it reads lower; top,
    // width and height are kept as read.
    left = IniReadSingle(file, section, prefix + QStringLiteral("Left"), -1);
    top = IniReadSingle(file, section, prefix + QStringLiteral("Top"), -1);
    width = IniReadSingle(file, section, prefix + QStringLiteral("Width"), -1);
    height = IniReadSingle(file, section, prefix + QStringLiteral("Height"), -1);
    if (left < -1) left = -1;
}

// An unknown kind gives the bare app folder. Otherwise the key is "PcPath" plus the kind's suffix,
// and its default is the app folder plus the kind's folder name.
QString IniStoredModelPcPath(const QString& file, int16_t kind) {
    const QString app = IniAppFolder();
    const ListKind* k = ListKindOf(kind);
    if (!k) return app;
    return IniReadString(file, QStringLiteral("File"), QStringLiteral("PcPath") + QLatin1String(k->settingsSuffix),
                         app + QLatin1String(k->folderName));
}

QString IniReadModelPcPath(const QString& file, int16_t kind) {
    const QString value = IniStoredModelPcPath(file, kind);
    // A folder that does not answer reads as missing rather than holding the start.
    return FolderAnswers(value) ? value : IniAppFolder();
}

QString IniReadModelInstrPath(const QString& file, int16_t kind) {
    const ListKind* k = ListKindOf(kind);
    // An unknown kind and an empty stored value both give "\\Public".
    if (!k) return QStringLiteral("\\Public");
    const QString value =
        IniReadString(file, QStringLiteral("File"), QStringLiteral("InstrPath") + QLatin1String(k->settingsSuffix),
                      QStringLiteral("\\Public\\") + QLatin1String(k->folderName));
    return value.isEmpty() ? QStringLiteral("\\Public") : value;
}

// The caller's string is changed in place: CR, LF and NUL are removed, then blanks at either end.
bool IniWriteString(const QString& file, const QString& section, const QString& key, QString& value) {
    // Values from outside (paths, names, connection entries) must not add lines to the file.
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    value.remove(QChar(0));
    value = value.trimmed();
    return profile::writeString(path(file), GnlToAnsi(section), GnlToAnsi(key), GnlToAnsi(value));
}

bool IniWriteString(const QString& file, const QString& section, const QString& key, const QString& value) {
    // Cleans a copy, so a caller's const string is left unchanged.
    QString copy = value;
    return IniWriteString(file, section, key, copy);
}

bool IniWriteBool(const QString& file, const QString& section, const QString& key, bool value) {
    return IniWriteString(file, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniWriteByte(const QString& file, const QString& section, const QString& key, uint8_t value) {
    return IniWriteString(file, section, key, QString::number(value));
}

bool IniWriteInteger(const QString& file, const QString& section, const QString& key, int16_t value) {
    return IniWriteString(file, section, key, QString::number(value));
}

bool IniWriteLong(const QString& file, const QString& section, const QString& key, int32_t value) {
    return IniWriteString(file, section, key, QString::number(value));
}

bool IniWriteSingle(const QString& file, const QString& section, const QString& key, float value) {
    return IniWriteString(file, section, key, IniNumberText(double(value)));
}

bool IniWriteFormPosition(const QString& file, const QString& section, const QString& prefix, float left,
                          float top, float width, float height) {
    // Each later write comes before "&& ok", so all four are tried even after one fails; the
    // result is true only if all four succeed.
    bool ok = IniWriteSingle(file, section, prefix + QStringLiteral("Left"), left);
    ok = IniWriteSingle(file, section, prefix + QStringLiteral("Top"), top) && ok;
    ok = IniWriteSingle(file, section, prefix + QStringLiteral("Width"), width) && ok;
    return IniWriteSingle(file, section, prefix + QStringLiteral("Height"), height) && ok;
}

bool IniWriteModelPcPath(const QString& file, int16_t kind, const QString& pcPath) {
    const ListKind* k = ListKindOf(kind);
    // An unknown kind writes nothing and returns false.
    if (!k) return false;
    return IniWriteString(file, QStringLiteral("File"), QStringLiteral("PcPath") + QLatin1String(k->settingsSuffix),
                          pcPath);
}

bool IniWriteModelInstrPath(const QString& file, int16_t kind, const QString& instrPath) {
    const ListKind* k = ListKindOf(kind);
    if (!k) return false;
    return IniWriteString(file, QStringLiteral("File"),
                          QStringLiteral("InstrPath") + QLatin1String(k->settingsSuffix), instrPath);
}

// Dispatches on the variant's pointer type. def is cast to each numeric type, text is the default
// only for strings, Color applies only to int32 fields, and FormLeft applies only to float fields.
void IniReadFields(const QString& file, const QString& section, std::span<const IniField> fields) {
    for (const IniField& f : fields) {
        if (auto* v = std::get_if<bool*>(&f.value)) {
            **v = IniReadBool(file, section, f.key, f.def != 0);
        } else if (auto* v = std::get_if<uint8_t*>(&f.value)) {
            **v = IniReadByte(file, section, f.key, uint8_t(f.def));
        } else if (auto* v = std::get_if<int16_t*>(&f.value)) {
            **v = IniReadInteger(file, section, f.key, int16_t(f.def));
        } else if (auto* v = std::get_if<int32_t*>(&f.value)) {
            **v = f.form == IniField::Color ? IniReadColor(file, section, f.key, int32_t(f.def))
                                            : IniReadLong(file, section, f.key, int32_t(f.def));
        } else if (auto* v = std::get_if<QString*>(&f.value)) {
            **v = IniReadString(file, section, f.key, f.text);
        } else {
            float& single = *std::get<float*>(f.value);
            single = IniReadSingle(file, section, f.key, float(f.def));
            // The same -1 floor for a left position that IniReadFormPosition applies.
            if (f.form == IniField::FormLeft && single < -1) single = -1;
        }
    }
}

// Writing uses neither def nor form, and the per-key results are not returned.
void IniWriteFields(const QString& file, const QString& section, std::span<const IniField> fields) {
    for (const IniField& f : fields) {
        if (auto* v = std::get_if<bool*>(&f.value)) {
            IniWriteBool(file, section, f.key, **v);
        } else if (auto* v = std::get_if<uint8_t*>(&f.value)) {
            IniWriteByte(file, section, f.key, **v);
        } else if (auto* v = std::get_if<int16_t*>(&f.value)) {
            IniWriteInteger(file, section, f.key, **v);
        } else if (auto* v = std::get_if<int32_t*>(&f.value)) {
            IniWriteLong(file, section, f.key, **v);
        } else if (auto* v = std::get_if<QString*>(&f.value)) {
            // std::as_const selects the const overload, so the bound variable is not cleaned in
            // place.
            IniWriteString(file, section, f.key, std::as_const(**v));
        } else {
            IniWriteSingle(file, section, f.key, *std::get<float*>(f.value));
        }
    }
}

namespace {
// [Window]: the menu module's flags.
const QString kWindowSection = QStringLiteral("Window");
// Each entry gives the key, the global it fills, and its default.
const IniField kWindowFields[] = {
    {QStringLiteral("Toolbar"), &ToolbarVisible, true},
    {QStringLiteral("Statusbar"), &StatusBarVisible, true},
    {QStringLiteral("AutoTile"), &AutoTileOn, false},
};

// [Lumivo]: the main window's state and normal rectangle in twips, in the file's order. By
// default it fills the screen, so the corner's defaults follow the size read.
struct WindowPlace {
    // 0 normal, 1 minimized and 2 maximized, as IniReadWindow and IniWriteWindow map it.
    int16_t state = 0;
    float left = 0, top = 0, width = 0, height = 0;
};
// The left and top defaults come from p's current size, so width and height must be read before
// these fields are built. For screen width W twips and a stored width of 2/3 W, a missing WinLeft
// defaults to W/3, putting the window against the right edge.
std::array<IniField, 5> windowFields(WindowPlace& p, QSize screen) {
    const float w = float(screen.width() * kTwipsPerPixel);
    const float h = float(screen.height() * kTwipsPerPixel);
    return {{{QStringLiteral("WinState"), &p.state, 2},
             {QStringLiteral("WinLeft"), &p.left, w - p.width},
             {QStringLiteral("WinTop"), &p.top, h - p.height},
             {QStringLiteral("WinWidth"), &p.width, w},
             {QStringLiteral("WinHeight"), &p.height, h}}};
}
}  // namespace

int16_t IniReadWindow(const QString& file, QWidget* mainWindow) {
    const QSize screen = screenSize();
    WindowPlace p;
    // Built while p is still zero; only its last two fields, whose defaults do not depend on p,
    // are read from it.
    const auto sizeFirst = windowFields(p, screen);
    // Size and place stay on the screen whatever the file says: a window larger than the
    // screen would take memory in proportion, and one placed off it could not be reached.
    const float screenW = float(screen.width() * kTwipsPerPixel), screenH = float(screen.height() * kTwipsPerPixel);
    auto capSize = [&] {
        // Written as a negated test so that NaN also fails and is replaced by the screen size.
        if (!(p.width <= screenW)) p.width = screenW;
        if (!(p.height <= screenH)) p.height = screenH;
    };
    IniReadFields(file, kProduct, std::span(sizeFirst).last(2));
    capSize();
    // The second pass builds its defaults from the capped size and reads all five fields; width
    // and height are read again.
    IniReadFields(file, kProduct, windowFields(p, screen));
    capSize();
    // After the cap, screenW - p.width is at least 0, so clamp always gets a high bound no lower
    // than its low bound. A NaN position becomes 0.
    p.left = std::isnan(p.left) ? 0.0f : std::clamp(p.left, 0.0f, screenW - p.width);
    p.top = std::isnan(p.top) ? 0.0f : std::clamp(p.top, 0.0f, screenH - p.height);
    const auto [state, left, top, width, height] = p;
    if (mainWindow) {
        // Twips are rounded to pixels, with at least 1 pixel so that a zero or negative stored
        // size still gives a rectangle.
        const int w = std::max(1, int(std::lround(width / kTwipsPerPixel)));
        const int h = std::max(1, int(std::lround(height / kTwipsPerPixel)));
        // The same rectangle IniWriteWindow stores: the window's inner one. Moving the frame's
        // corner there instead would creep by the frame's size at every start.
        mainWindow->setGeometry(int(std::lround(left / kTwipsPerPixel)), int(std::lround(top / kTwipsPerPixel)), w, h);
        Qt::WindowStates ws = Qt::WindowNoState;
        // Any state other than 1 or 2 shows the window normally, though the value returned is
        // still the raw one read.
        if (state == 1) ws = Qt::WindowMinimized;
        else if (state == 2) ws = Qt::WindowMaximized;
        mainWindow->setWindowState(ws);
    }
    return state;
}

void IniWriteWindow(const QString& file, QWidget* mainWindow) {
    if (!mainWindow) return;
    int16_t state = 0;
    if (mainWindow->isMinimized()) state = 1;
    else if (mainWindow->isMaximized()) state = 2;
    // The restored rectangle: a maximized or minimized window stores its normal size.
    QRect r = (state == 0) ? mainWindow->geometry() : mainWindow->normalGeometry();
    // A normal rectangle that is not valid, such as one for a window never shown at normal size,
    // gives way to the current geometry.
    if (!r.isValid()) r = mainWindow->geometry();
    WindowPlace p{state, float(r.x() * kTwipsPerPixel), float(r.y() * kTwipsPerPixel),
                  float(r.width() * kTwipsPerPixel), float(r.height() * kTwipsPerPixel)};
    // The defaults built here go unused, since writing stores all five values as they are.
    IniWriteFields(file, kProduct, windowFields(p, screenSize()));
}

namespace {
// [File]: the last file as its folder and its name.
std::array<IniField, 2> lastFileFields(QString& folder, QString& name) {
    // The folder defaults to the app folder and the name to empty.
    return {{{QStringLiteral("Path"), &folder, IniAppFolder()}, {QStringLiteral("Name"), &name, QString()}}};
}
}  // namespace

void IniReadLastFile(const QString& file) {
    QString folder, name;
    IniReadFields(file, QStringLiteral("File"), lastFileFields(folder, name));
    // Folder and name are joined back into one path before FileSetLastFile.
    FileSetLastFile(folder + name);
}

void IniWriteLastFile(const QString& file) {
    const QString last = LastFile.Path + LastFile.Name;
    QString folder, name;
    if (!last.isEmpty()) {
        // Splits after the last '/' or '\\'. With no separator, cut is -1, so the folder is empty
        // and the name is the whole text; an empty last file writes both keys empty.
        const qsizetype cut = std::max(last.lastIndexOf(QLatin1Char('/')), last.lastIndexOf(QLatin1Char('\\')));
        folder = last.left(cut + 1);
        name = last.mid(cut + 1);
    }
    IniWriteFields(file, QStringLiteral("File"), lastFileFields(folder, name));
}

namespace {
// The sections after the window keys, in the file's order, each read and written by its owner.
struct SectionOwner {
    void (*read)(const QString& file);
    void (*write)(const QString& file);
};
// The file's order. Reading and writing walk the same table, so each owner reads what it wrote.
const SectionOwner kSections[] = {
    {IniReadLastFile, IniWriteLastFile},
    {[](const QString& f) { FileWindowSide().readFolders(f); },
     [](const QString& f) { FileWindowSide().writeFolders(f); }},
    {[](const QString& f) { PrintSide().readSettings(f); },
     [](const QString& f) { PrintSide().writeSettings(f); }},
    {[](const QString& f) { ConnectionSide().readSettings(f); },
     [](const QString& f) { ConnectionSide().writeSettings(f); }},
    {[](const QString& f) { WindowSide().readSettings(f); },
     [](const QString& f) { WindowSide().writeSettings(f); }},
    {[](const QString& f) { IniReadFields(f, kWindowSection, kWindowFields); },
     [](const QString& f) { IniWriteFields(f, kWindowSection, kWindowFields); }},
};
}  // namespace

int16_t IniReadAll(QWidget* mainWindow) {
    const QString file = IniFileName();
    // The batch lives until the function returns, covering the window keys and every section
    // owner.
    profile::Batch batch(path(file));  // the file is read and parsed once for all the keys
    const int16_t state = IniReadWindow(file, mainWindow);
    for (const SectionOwner& section : kSections) section.read(file);
    return state;
}

namespace {
// Why the settings file was not written, for the user.
QString writeFailureText(const QString& file, const profile::Batch& batch) {
    const QString limit = QString::number(profile::kMaxFileSize);
    // Each known failure gets its own text. Any other failure shows the system error text after
    // the file name.
    switch (batch.failure()) {
    case profile::WriteFailure::FileTooLarge:
        return QStringLiteral("%1 is larger than the %2 bytes that are read of it.").arg(file, limit);
    case profile::WriteFailure::NotAFile:
        return QStringLiteral("%1 is not a regular file.").arg(file);
    case profile::WriteFailure::ContentTooLarge:
        return QStringLiteral("%1 would be larger than the %2 bytes that are read of it.").arg(file, limit);
    case profile::WriteFailure::ReadOnly:
        return LangGetString1(txt::MsgReadOnly, file);
    case profile::WriteFailure::OwnerNotKept:
        return QStringLiteral("%1 belongs to another user or group, and a file saved by this user could not keep "
                              "them.").arg(file);
    case profile::WriteFailure::AttributesNotKept:
        return QStringLiteral("%1 has an access list or other attribute that a file saved by this user could not "
                              "keep: %2").arg(file, QString::fromLocal8Bit(downloads::failureText(batch.systemError())));
    default:
        return QStringLiteral("%1: %2").arg(file, QString::fromLocal8Bit(downloads::failureText(batch.systemError())));
    }
}
}  // namespace

void IniWriteAll(QWidget* mainWindow) {
    const QString file = IniFileName();
    profile::Batch batch(path(file));  // the whole file is written once, at the end
    IniWriteWindow(file, mainWindow);
    for (const SectionOwner& section : kSections) section.write(file);
    // Settings that are not saved would be lost at the end of the run without a word, and so
    // would the user's own lines that gave way to them.
    if (!batch.close()) {
        MsgShowError(0, QStringLiteral("The settings could not be saved: ") + writeFailureText(file, batch));
    } else if (batch.droppedLines() > 0) {
        MsgShowError(0, QStringLiteral("The settings were saved without %1 of the lines in %2 that no setting reads "
                                       "(comments, blank lines), to keep the file within the %3 bytes that are read "
                                       "of it.")
                            .arg(QString::number(batch.droppedLines()), file, QString::number(profile::kMaxFileSize)));
    }
}

int16_t IniGetDateOrder() {
    // Only the first character counts. A digit gives its value ("1" gives 1), a non-digit such as
    // the default "mmddyy" gives 0, and an empty value gives -1.
    const QString v = plat_locale::getProfileString(QStringLiteral("intl"), QStringLiteral("iDate"),
                                                    QStringLiteral("mmddyy")).left(9);
    if (v.isEmpty()) return -1;
    const QChar c = v.at(0);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? int16_t(c.unicode() - '0') : 0;
}

QString IniGetDecimalSeparator() {
    const QString v = plat_locale::getProfileString(QStringLiteral("intl"), QStringLiteral("sDecimal"), QStringLiteral("."));
    // An empty value gives "."; otherwise only the first character is kept, so ", " gives ",".
    return v.isEmpty() ? QStringLiteral(".") : v.left(1);
}

QString IniGetListSeparator() {
    const QString v = plat_locale::getProfileString(QStringLiteral("intl"), QStringLiteral("sList"), QStringLiteral(";"));
    return v.isEmpty() ? QStringLiteral(";") : v.left(1);
}

QString IniGetDefaultPrinter() {
    // Cut to 255 characters, then trimmed; empty when the key is not set.
    return plat_locale::getProfileString(QStringLiteral("windows"), QStringLiteral("device"), QString())
        .left(255)
        .trimmed();
}

namespace {
// A date value as wall-clock date and time: plain calendar arithmetic, so that no time zone is
// looked up and a day with a clock change still shows the time the value holds.
struct OleParts {
    QDate date;
    QTime time;
};

// The whole part counts days from the epoch and the magnitude of the fraction gives the time, so
// -1.25 is day -1 at 6:00. Rounding to milliseconds can reach a full day, as with 0.9999999999,
// which becomes midnight of the next day. A non-finite value or one beyond 3e6 in magnitude gives
// the epoch at midnight.
OleParts fromOleDate(double date) {
    const QDate epoch(1899, 12, 30);
    if (!std::isfinite(date) || std::fabs(date) > 3.0e6) return {epoch, QTime(0, 0)};
    const double days = std::trunc(date);
    qint64 ms = std::llround(std::fabs(date - days) * 86400000.0);
    qint64 day = qint64(days);
    if (ms >= 86400000) {  // rounded up to the next midnight
        ms -= 86400000;
        ++day;
    }
    return {epoch.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms))};
}
}  // namespace

// Uses the short date format of the current default locale; the time part is dropped.
QString IniFormatShortDate(double date) { return QLocale().toString(fromOleDate(date).date, QLocale::ShortFormat); }

namespace {
// The locale's long time format without its time zone: the system's "Long Time" has none.
// A zone is a run of unquoted "t"; the blanks before it go with it.
QString longTimeFormat() {
    // For "HH:mm:ss tttt" the run of t and the blank before it are dropped, giving "HH:mm:ss". A t
    // between quotes is kept, and so are the quote characters.
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted || c != QLatin1Char('t')) {
            kept += c;
            continue;
        }
        while (kept.endsWith(QLatin1Char(' '))) kept.chop(1);
        while (i + 1 < format.size() && format[i + 1] == QLatin1Char('t')) ++i;
    }
    // Trimmed so that no blank is left at either end once a zone is removed.
    return kept.trimmed();
}
}  // namespace

// Only the time of day is formatted; the date part is dropped.
QString IniFormatLongTime(double date) { return QLocale().toString(fromOleDate(date).time, longTimeFormat()); }
