// The correction set editor with a full set (1000 k-factor, 1000 omniphase and 1000 azimuth
// rows of 72 angles each): loading the set file into the editor, and saving it through the
// editor's Save (header check, the three tables sorted through the list library, the file
// written into the folder the folder dialog gives).
#include "app_bench_main.h"
#include "editors/correction_set_editor.h"
#include "editors/editor_state.h"
#include "instrument/file_kinds.h"
#include "shell/library_bindings.h"
#include "shell/test_seam.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

namespace {

constexpr int kRows = 1000;
constexpr int kAngles = 72;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void prepare() {
    EdReadValueLimits();
    EdSetEditorKind(filekind::CorrectionSet);
}

// The full set handed to the list library in the editor's own record arrays and written by
// it: frequencies 20 MHz apart from 20 MHz, every azimuth row a 5-degree grid bent a little.
QString fullSetFile() {
    static const QString path = []() -> QString {
        prepare();
        FmEditorCorrectionSet editor;
        if (!editor.load(QString())) return QString();
        for (int i = 0; i < kRows; ++i) {
            const double f = 20e6 + i * 20e6;
            *editor.model().records(FmEditorCorrectionSet::KFactor).at<CorrSet_KFactorType>(uint32_t(i)) = {-1, f, -3 + 2 * std::cos(i / 25.0),
                                                                          10 + 5 * std::sin(i / 40.0)};
            *editor.model().records(FmEditorCorrectionSet::OmniPhase).at<CorrSet_OmniPhaseType>(uint32_t(i)) = {-1, f, 180 + 90 * std::sin(i / 30.0)};
            auto* az = editor.model().records(FmEditorCorrectionSet::Azimuth).at<CorrSet_AzimType>(uint32_t(i));
            az->used = -1;
            az->freq = f;
            oleaut::SafeArray* values = oleaut::createVector(sizeof(double), kAngles);
            if (!values) return QString();
            for (int k = 0; k < kAngles; ++k) {
                const double v = std::fmod(k * 5.0 + 3 * std::sin((i + k) / 10.0) + 360.0, 360.0);
                std::memcpy(oleaut::element(values, uint32_t(k)), &v, sizeof v);
            }
            oleaut::destroy(az->values);
            az->values = values;
        }
        CorrSet_HeaderType header{};
        header.antennaName = oleaut::allocUtf16(u"Bench Antenna");
        header.manufacturerName = oleaut::allocUtf16(u"Bench Maker");
        header.antennaCode = 17;
        header.antennaType = 1;
        header.startFreq = 20e6;
        header.stopFreq = 20e9;
        header.year = 2026;
        header.month = 12;
        header.day = 14;
        const QString file = folder().filePath("Bench.bin");
        libs::AnsiText name(file);
        const auto create = LUMIVO_BIND(Dorvane, AntCorrCreateNew);
        const auto setHeader = LUMIVO_BIND(Dorvane, AntCorrSetHeader);
        const auto setKFactor = LUMIVO_BIND(Dorvane, AntCorrSetKFactor);
        const auto setOmniPhase = LUMIVO_BIND(Dorvane, AntCorrSetOmniphase);
        const auto setAzimuth = LUMIVO_BIND(Dorvane, AntCorrSetAzimuth);
        const auto save = LUMIVO_BIND(Dorvane, AntCorrSaveFile);
        const bool ok = create && setHeader && setKFactor && setOmniPhase && setAzimuth && save && create() == 0 &&
                        setHeader(&header) == 0 && setKFactor(editor.model().records(FmEditorCorrectionSet::KFactor).slot()) == 0 &&
                        setOmniPhase(editor.model().records(FmEditorCorrectionSet::OmniPhase).slot()) == 0 &&
                        setAzimuth(editor.model().records(FmEditorCorrectionSet::Azimuth).slot()) == 0 && save(name.arg()) == 0;
        oleaut::freeString(header.antennaName);
        oleaut::freeString(header.manufacturerName);
        return ok ? file : QString();
    }();
    return path;
}

// The editor with the full set loaded, as load() leaves it.
bool loadedEditor(FmEditorCorrectionSet& editor, const QString& file) {
    return editor.load(file) && editor.table(FmEditorCorrectionSet::KFactor).RowCount == kRows &&
           editor.table(FmEditorCorrectionSet::OmniPhase).RowCount == kRows &&
           editor.table(FmEditorCorrectionSet::Azimuth).RowCount == kRows;
}

void BM_LoadFullCorrectionSet(benchmark::State& state) {
    prepare();
    const QString file = fullSetFile();
    if (file.isEmpty()) {
        state.SkipWithError("no set file (list library missing?)");
        return;
    }
    FmEditorCorrectionSet editor;
    if (!editor.load(QString())) {
        state.SkipWithError("the editor did not open");
        return;
    }
    for (auto _ : state) {
        QString path = file;
        if (!editor.LoadSet(path) || editor.table(FmEditorCorrectionSet::Azimuth).RowCount != kRows) {
            state.SkipWithError("the set did not load");
            break;
        }
    }
}
BENCHMARK(BM_LoadFullCorrectionSet)->Unit(benchmark::kMillisecond);

// Save into a folder of its own; the file written before is removed first, so no question
// to replace it comes up.
void BM_SaveFullCorrectionSet(benchmark::State& state) {
    prepare();
    const QString file = fullSetFile();
    if (file.isEmpty()) {
        state.SkipWithError("no set file (list library missing?)");
        return;
    }
    FmEditorCorrectionSet editor;
    if (!loadedEditor(editor, file)) {
        state.SkipWithError("the set did not load");
        return;
    }
    const QString target = folder().filePath("saved");
    QDir().mkpath(target);
    const QString saved = QDir(target).filePath("Bench.bin");
    seam::activate();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(saved);
        seam::scriptFolders({target});
        state.ResumeTiming();
        const bool ok = editor.SaveSet();
        state.PauseTiming();
        const bool written = ok && QFile::exists(saved) && seam::messageLog().empty();
        state.ResumeTiming();
        if (!written) {
            const QString why = seam::messageLog().empty() ? QStringLiteral("no message") : seam::messageLog().front().text;
            state.SkipWithError(("the set was not saved: " + why).toStdString().c_str());
            break;
        }
    }
    seam::deactivate();
}
BENCHMARK(BM_SaveFullCorrectionSet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
