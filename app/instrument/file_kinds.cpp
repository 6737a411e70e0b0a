/*
 * Keeps ModelInfo, the state of the current file kind. ModFileInit sets the kind, its bit mask and
 * a run of text ids counted up from the kind's first text id. The other functions match file paths
 * to kinds by extension, read and write the PC and instrument folders of every kind that has a
 * list, and format numbers either through the system locale or in a fixed form. modEntryPoints
 * hands the shell the file window calls.
 */
#include "instrument/file_kinds.h"

#include "instrument/file_window.h"
#include "instrument/list_names.h"
#include "shell/entry_points.h"
#include "shell/folder_answers.h"
#include "shell/settings_file.h"
#include "shell/text_service.h"
#include "shell/value_format.h"
#include "text_ids.h"

#include "shell/utilities.h"

#include <QFile>

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

ModelInfoType ModelInfo;

namespace {

// The error report of the model module; nothing visible.
void modReportError(const char*) {}

}  // namespace

// Bit number kind is set only for kinds ListKindOf knows. For example, kind 3 gives 8, and an
// unknown kind gives 0, which matches no file.
int32_t ModKindMask(FileKind kind) { return ListKindOf(kind) ? int32_t(1) << kind : 0; }

// An unknown kind, or one without a file window, leaves ModelInfo marked invalid with an empty
// mask; CgEmptySub runs on both paths.
void ModFileInit(FileKind kind) {
    const ListKind* k = ListKindOf(kind);
    if (!k || !HasFileWindow(*k)) {
        modReportError("ModFileInit");
        ModelInfo.Kind = filekind::Invalid;
        ModelInfo.KindMask = 0;
        CgEmptySub();
        return;
    }
    ModelInfo.Kind = kind;
    ModelInfo.KindMask = ModKindMask(kind);
    // The ten ids are consecutive in this fixed order. For example, a firstTextId of 500 makes 505
    // the window caption and 509 the select-all text.
    const uint32_t id = k->firstTextId;
    ModelInfo.TipEdit = id;
    ModelInfo.TipSelectAll = id + 1;
    ModelInfo.TipDownload = id + 2;
    ModelInfo.TipUpload = id + 3;
    ModelInfo.TipNew = id + 4;
    ModelInfo.WindowCaption = id + 5;
    ModelInfo.Noun = id + 6;
    ModelInfo.OnInstrument = id + 7;
    ModelInfo.OnPc = id + 8;
    ModelInfo.SelectAll = id + 9;
    ModelInfo.NameLabel = ListNameTextId(*k);
    CgEmptySub();
}

// Looks the kind up with ListOf, not ListKindOf; an unknown kind gives an empty extension.
QString ModGetExtension(FileKind kind) {
    const ListKind* k = ListOf(kind);
    if (!k) {
        modReportError("ModGetExtension");
        return QString();
    }
    return LangGetString(k->extensionId);
}

// Both separators end a path element, so a dot in a folder name is ignored. "C:\data\run.CSV"
// yields ".csv", compared lowercased with each masked kind's extension text. A name without a dot
// yields "." alone.
bool ModFileMatchesKinds(const QString& path, int32_t kindMask) {
    // The extension is what follows the last "." of the last path element.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = QLatin1Char('.') + (dot < 0 ? QString() : name.mid(dot + 1)).toLower();
    for (const ListKind& k : ListKinds()) {
        if (!(kindMask & ModKindMask(k.kind))) continue;
        if (LangGetString(k.extensionId).toLower() == ext) return true;
    }
    return false;
}

void ModReadFolders(const QString& settingsFile) {
    // The folders are asked about all at once: a start waits at most one bound for them all.
    QStringList stored;
    for (const ListKind& k : ListKinds())
        if (k.list) stored << IniStoredModelPcPath(settingsFile, k.kind);
    FolderAskAhead(stored);
    for (const ListKind& k : ListKinds())
        if (k.list) ModelInfo.PcPath[size_t(k.kind)] = IniReadModelPcPath(settingsFile, k.kind);
    for (const ListKind& k : ListKinds())
        if (k.list) ModelInfo.InstrPath[size_t(k.kind)] = IniReadModelInstrPath(settingsFile, k.kind);
}

// Writes the same listed kinds back, PC folders first, then instrument folders.
void ModWriteFolders(const QString& settingsFile) {
    for (const ListKind& k : ListKinds())
        if (k.list) IniWriteModelPcPath(settingsFile, k.kind, ModelInfo.PcPath[size_t(k.kind)]);
    for (const ListKind& k : ListKinds())
        if (k.list) IniWriteModelInstrPath(settingsFile, k.kind, ModelInfo.InstrPath[size_t(k.kind)]);
}

char* ModNumberChars(char* out, double value) {
    // The shortest form of 15 significant digits is printf's %.15G: to_chars gives it
    // without printf's format parsing and locale.
    out[0] = value < 0 ? '-' : ' ';
    char* const digits = out + 1;
    char* const end = std::to_chars(digits, out + kModNumberChars, std::fabs(value), std::chars_format::general, 15).ptr;
    for (char* p = digits; p != end; ++p)
        if (*p == 'e') *p = 'E';
    if (end - digits <= 1 || digits[0] != '0' || digits[1] != '.') return end;
    // No "0" before the point: the sign moves over it.
    std::memmove(digits, digits + 1, size_t(end - digits - 1));
    return end - 1;
}

// With localeFlag, the system locale's decimal point is used, without group separators, up to 15
// significant digits. Otherwise finite values take the fixed form. Infinities and NaN go through
// QString::number, so negative infinity becomes "-inf".
QString ModNumberToText(const double& value, const bool& localeFlag) {
    if (localeFlag) {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value, 'g', 15);
    }
    // The locale-independent form: "." as decimal point, a blank for the missing sign, no
    // "0" before the point, and "E+15" / "E-05" for the exponent.
    if (std::isfinite(value)) {
        char text[kModNumberChars];
        return QString::fromLatin1(text, ModNumberChars(text, value) - text);
    }
    QString text = QString::number(std::fabs(value), 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        const QString mantissa = text.left(e);
        const int exponent = text.mid(e + 1).toInt();
        text = mantissa + (exponent < 0 ? QLatin1String("E-") : QLatin1String("E+")) +
               QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
    }
    if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
    text.prepend(value < 0 ? QLatin1Char('-') : QLatin1Char(' '));
    return text;
}

// The current kind's extension is compared with the CSV list extension, ignoring case.
bool ModIsCsvKind() { return StrEqualNoCase(ModGetExtension(ModelInfo.Kind), LangGetString(txt::ExtCsvList)); }

namespace {

class FileWindows : public FileWindowEntries {
public:
    void openFileWindow(FileKind kind) override { ModShowControlWindow(kind); }
    void readFolders(const QString& file) override { ModReadFolders(file); }
    void writeFolders(const QString& file) override { ModWriteFolders(file); }
};

}  // namespace

// One static instance serves every caller.
FileWindowEntries& modEntryPoints() {
    static FileWindows fileWindows;
    return fileWindows;
}
