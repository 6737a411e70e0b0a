#include "instrument/file_kinds.h"

#include "instrument/file_window.h"
#include "instrument/list_names.h"
#include "shell/entry_points.h"
#include "shell/settings_file.h"
#include "shell/text_service.h"
#include "shell/value_format.h"

#include <QLocale>

ModelInfoType ModelInfo;

namespace {

// One row per served kind: extension text id and the first of its ten text ids.
struct KindTexts {
    FileKind kind;
    uint32_t extensionId;
    uint32_t firstTextId;
};
constexpr KindTexts kKinds[] = {
    {filekind::Antenna, 10750, 12443},  {filekind::Kfactor, 10755, 12453},
    {filekind::Memory, 10760, 12463},   {filekind::Suppress, 10765, 12473},
    {filekind::CorrectionSet, 10770, 12493},
};
constexpr uint32_t kScreenShotExtensionId = 11510;

const KindTexts* findKind(FileKind kind) {
    for (const KindTexts& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// The error report of the model module; nothing visible.
void modReportError(const char*) {}

}  // namespace

int32_t ModKindMask(FileKind kind) { return kind >= 1 && kind <= 6 ? int32_t(1) << kind : 0; }

void ModFileInit(FileKind kind) {
    const KindTexts* k = findKind(kind);
    if (!k) {
        modReportError("ModFileInit");
        ModelInfo.Kind = filekind::Invalid;
        ModelInfo.KindMask = 0;
        CgEmptySub();
        return;
    }
    ModelInfo.Kind = kind;
    ModelInfo.KindMask = ModKindMask(kind);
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
    ModelInfo.NameLabel = k->extensionId + 3;
    CgEmptySub();
}

QString ModGetExtension(FileKind kind) {
    const KindTexts* k = findKind(kind);
    if (!k) {
        modReportError("ModGetExtension");
        return QString();
    }
    return LangGetString(k->extensionId);
}

bool ModFileMatchesKinds(const QString& path, int32_t kindMask) {
    // The extension is what follows the last "." of the last path element.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = QLatin1Char('.') + (dot < 0 ? QString() : name.mid(dot + 1)).toLower();
    static constexpr FileKind kOrder[] = {5, 1, 2, 3, 4, 6};
    for (FileKind kind : kOrder) {
        if (!(kindMask & ModKindMask(kind))) continue;
        const uint32_t id = kind == filekind::ScreenShot ? kScreenShotExtensionId : findKind(kind)->extensionId;
        if (LangGetString(id).toLower() == ext) return true;
    }
    return false;
}

void ModReadFolders(const QString& settingsFile) {
    for (const KindTexts& k : kKinds) ModelInfo.PcPath[size_t(k.kind)] = IniReadModelPcPath(settingsFile, k.kind);
    for (const KindTexts& k : kKinds)
        ModelInfo.InstrPath[size_t(k.kind)] = IniReadModelInstrPath(settingsFile, k.kind);
}

void ModWriteFolders(const QString& settingsFile) {
    for (const KindTexts& k : kKinds) IniWriteModelPcPath(settingsFile, k.kind, ModelInfo.PcPath[size_t(k.kind)]);
    for (const KindTexts& k : kKinds)
        IniWriteModelInstrPath(settingsFile, k.kind, ModelInfo.InstrPath[size_t(k.kind)]);
}

QString ModNumberToText(const double& value, const bool& localeFlag) {
    if (localeFlag) {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value, 'g', 15);
    }
    // The locale-independent form: "." as decimal point, a blank for the missing sign.
    QString text = QString::number(value, 'g', 15);
    if (!(value < 0)) text.prepend(QLatin1Char(' '));
    return text;
}

bool ModIsCsvKind() { return StrEqualNoCase(ModGetExtension(ModelInfo.Kind), LangGetString(11003)); }

namespace {

class FileWindows : public FileWindowEntries {
public:
    void openFileWindow(FileKind kind) override { ModShowControlWindow(kind); }
    void makeKindCurrent(FileKind kind) override { ModFileInit(kind); }
    void setEditorFile(const QString& path) override { EditorFilePath = path; }
    void readFolders(const QString& file) override { ModReadFolders(file); }
    void writeFolders(const QString& file) override { ModWriteFolders(file); }
};

}  // namespace

FileWindowEntries& modEntryPoints() {
    static FileWindows fileWindows;
    return fileWindows;
}
