/*
 * Edits one memory held in the shared MemoryItemEdit. dlgLoad fills the combos, then sets every
 * field from that memory, and leaving a numeric field checks it. ok repeats the field checks and
 * the library's combination rules in order, and writes all fields back only when every one passes.
 * cancel leaves MemoryItemEdit alone and restores EditorDataChanged to its value on entry.
 * deleteEntry resets the memory but keeps its number and reserved fields. The caller copies
 * MemoryItemEdit back to its row once the dialog has closed.
 */
#include "editors/memory_entry_dialog.h"

#include "editors/editor_frame.h"
#include "editors/editor_state.h"
#include "editors/editor_window.h"
#include "editors/field_translation.h"
#include "editors/field_validation.h"
#include "editors/list_library.h"
#include "editors/number_fields.h"
#include "instrument/list_names.h"
#include "shell/help.h"
#include "shell/message_service.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "shell/value_format.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

QString formatted(double v, const char* pattern) {
    return EdFormatScaled(v, 1, QLatin1String(pattern));
}

// The ids go in order, so a list position equals the stored code. For example, the squelch box
// holds Off at 0 and On at 1.
void fillCombo(QComboBox* box, std::initializer_list<uint32_t> ids) {
    for (uint32_t id : ids) box->addItem(LangGetString(id));
    box->setCurrentIndex(0);
}

// A stored code as a list position; a code the list does not hold shows its first item.
void selectCode(QComboBox* box, int32_t code) { box->setCurrentIndex(code >= 0 && code < box->count() ? code : 0); }

}  // namespace

fmEditorMemoryListProp::fmEditorMemoryListProp(QWidget* parent) : StackedDialog(parent) {
    setObjectName(QStringLiteral("fmEditorMemoryListProp"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // The row counter is shared by reference, so each call lays out the next grid row: label,
    // field, and a unit label unless unitId is 0.
    auto line = [&](uint32_t labelId, QWidget* field, uint32_t unitId, const char* name) {
        auto* label = new QLabel(LangGetString(labelId), this);
        field->setObjectName(QLatin1String(name));
        field->setProperty("helpContextId", hlp::MemoryEntryFields);
        // Screen readers name each field by its label; a choice would otherwise be read as its value.
        label->setBuddy(field);
        field->setAccessibleName(label->text());
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (unitId) grid->addWidget(new QLabel(LangGetString(unitId), this), row, 2);
        ++row;
    };
    // Sets a maximum length, and right alignment for numeric fields.
    auto text = [&](int maxLength, bool right) {
        auto* t = new QLineEdit(this);
        t->setMaxLength(maxLength);
        if (right) t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return t;
    };
    TbFrequency = text(13, true);
    CbModulation = new QComboBox(this);
    CbBandwidth = new QComboBox(this);
    TbSquelchVal = text(7, true);
    CbSquelchStat = new QComboBox(this);
    TbAttennaNumber = text(2, true);
    CbAttnStatus = new QComboBox(this);
    CbAFCStatus = new QComboBox(this);
    TbDescription = text(32, false);
    EdKeepFileText(TbDescription);
    CbStatus = new QComboBox(this);
    CbDFSquelchStat = new QComboBox(this);
    TbDFSquelchVal = text(7, true);
    TbDFMeasurementTime = text(7, true);
    CbFrequencySpan = new QComboBox(this);
    CbDFStep = new QComboBox(this);
    CbDFBw = new QComboBox(this);
    line(txt::LabelFrequency, TbFrequency, txt::UnitMhz, "TbFrequency");
    line(txt::LabelDemodulation, CbModulation, 0, "CbModulation");
    line(txt::LabelBandwidth, CbBandwidth, 0, "CbBandwidth");
    line(txt::LabelSquelchLevel, TbSquelchVal, txt::UnitDbuv, "TbSquelchVal");
    line(txt::LabelSquelch, CbSquelchStat, 0, "CbSquelchStat");
    line(txt::LabelAntennaNumber, TbAttennaNumber, 0, "TbAttennaNumber");
    line(txt::LabelAttenuator, CbAttnStatus, 0, "CbAttnStatus");
    line(txt::LabelAfc, CbAFCStatus, 0, "CbAFCStatus");
    line(txt::LabelMemoryDescription, TbDescription, 0, "TbDescription");
    line(txt::LabelMemoryStatus, CbStatus, 0, "CbStatus");
    line(txt::LabelDfSquelch, CbDFSquelchStat, 0, "CbDFSquelchStat");
    line(txt::LabelDfSquelchLevel, TbDFSquelchVal, txt::UnitDbuv, "TbDFSquelchVal");
    line(txt::LabelDfMeasTime, TbDFMeasurementTime, txt::UnitSeconds, "TbDFMeasurementTime");
    line(txt::LabelFrequencySpan, CbFrequencySpan, 0, "CbFrequencySpan");
    line(txt::LabelDfStep, CbDFStep, 0, "CbDFStep");
    line(txt::LabelDfBandwidth, CbDFBw, 0, "CbDFBw");

    auto* buttons = new QHBoxLayout;
    BtOk = FrmMakeButton(this, "BtOk", QString());
    BtCancel = FrmMakeButton(this, "BtCancel", QString());
    BtDelete = FrmMakeButton(this, "BtDelete", QString());
    BtHelp = FrmMakeButton(this, "BtHelp", QString());
    for (QPushButton* b : {BtOk, BtCancel, BtDelete, BtHelp}) buttons->addWidget(b);
    grid->addLayout(buttons, row, 0, 1, 3);
    // OK is the default button, so Enter in a field presses it.
    BtOk->setDefault(true);
    // Cancel, Delete and Help are marked with EdSkipValidation and OK is not. OK checks the
    // focused field itself at the start of ok().
    for (QPushButton* b : {BtCancel, BtDelete, BtHelp}) EdSkipValidation(b);

    connect(BtOk, &QPushButton::clicked, this, [this] {
        // A click that EdTakeRefusal reports for BtOk does not run ok().
        if (!EdTakeRefusal(BtOk)) ok();
    });
    connect(BtCancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(BtDelete, &QPushButton::clicked, this, [this] { deleteEntry(); });
    connect(BtHelp, &QPushButton::clicked, this, [this] { HelpShowContext(this, hlp::MemoryEntryTopic); });

    // Leaving a field checks it and shows the clamped value; nothing is stored yet.
    EdValidateOnLeave(TbFrequency, [this] { double v = 0; return checkFrequency(v, true); });
    EdValidateOnLeave(TbSquelchVal, [this] { double v = 0; return checkSquelch(v, true); });
    EdValidateOnLeave(TbAttennaNumber, [this] { int16_t v = 0; return checkAntenna(v, true); });
    EdValidateOnLeave(TbDFSquelchVal, [this] { double v = 0; return checkDfSquelch(v, true); });
    EdValidateOnLeave(TbDFMeasurementTime, [this] { double v = 0; return checkMeasTime(v, true); });
    EdValidateOnLeave(TbDescription, [this] { return checkDescription(); });
    for (QLineEdit* t : {TbFrequency, TbSquelchVal, TbAttennaNumber, TbDFSquelchVal, TbDFMeasurementTime})
        EdAcceptNumbersOnly(t);

    // The status bar follows the mouse: help over the Help button, nothing elsewhere.
    setMouseTracking(true);
    // The dialog and the Help button are watched for mouse moves and Enter events. The text fields
    // below are watched for focus.
    installEventFilter(this);
    BtHelp->installEventFilter(this);

    for (QLineEdit* t :
         {TbFrequency, TbSquelchVal, TbAttennaNumber, TbDescription, TbDFSquelchVal, TbDFMeasurementTime}) {
        connect(t, &QLineEdit::textEdited, this, [] { EditorDataChanged = true; });
        t->installEventFilter(this);
    }
    for (QComboBox* c : {CbModulation, CbBandwidth, CbSquelchStat, CbAttnStatus, CbAFCStatus, CbStatus, CbDFSquelchStat,
                         CbFrequencySpan, CbDFStep, CbDFBw})
        connect(c, &QComboBox::activated, this, [] { EditorDataChanged = true; });
}

bool fmEditorMemoryListProp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            // After the click that gave the focus has placed the caret; only while it still has it.
            QTimer::singleShot(0, box, [box] {
                if (box->hasFocus()) box->selectAll();
            });
        }
    }
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        // Entering or moving over Help shows its help text, and the dialog's own area clears the
        // status bar.
        if (watched == BtHelp) StatusHelpHelp();
        else if (watched == this) StatusClearMessage();
    }
    // The base filter runs for every event, so this filter itself consumes none.
    return StackedDialog::eventFilter(watched, event);
}

void fmEditorMemoryListProp::dlgLoad() {
    LangApplyForm(this, txt::CaptionEditMemoryItem, txt::CaptionEditMemoryItem);
    setProperty("helpContextId", hlp::MemoryEntry);
    EdApplyButtonTexts({{BtOk, txt::CaptionOk},
                        {BtCancel, txt::CaptionCancel},
                        {BtDelete, txt::CaptionDelete},
                        {BtHelp, txt::CaptionHelp}});

    // The combos are filled before the stored codes are selected below, because selectCode tests
    // against the item count.
    EdFillDemodulationCombo(CbModulation);
    CbBandwidth->addItems(SuTableTexts(codetables::IfBandwidth));
    CbFrequencySpan->addItems(SuTableTexts(codetables::FrequencySpan));
    CbDFStep->addItems(SuTableTexts(codetables::DfStep));
    CbDFBw->addItems(SuTableTexts(codetables::DfBandwidth));
    fillCombo(CbSquelchStat, {txt::SquelchOff, txt::SquelchOn});
    fillCombo(CbAttnStatus, {txt::AttenuatorOff, txt::AttenuatorOn});
    fillCombo(CbAFCStatus, {txt::AfcOff, txt::AfcOn});
    fillCombo(CbStatus, {txt::StatusSuppressed, txt::StatusActive});
    fillCombo(CbDFSquelchStat, {txt::DfSquelchOff, txt::DfSquelchGate, txt::DfSquelchNormal});

    // The flag as it stood on entry is kept for the restore at the end of loading and for cancel.
    changedOnEntry_ = EditorDataChanged;
    const MemoryItemType& m = MemoryItemEdit;
    // The stored frequency is divided by kMHz to match the MHz unit label. For example, 145.5
    // times kMHz shows as 145.500000.
    TbFrequency->setText(formatted(m.Frequency / kMHz, "#0.000000"));
    selectCode(CbModulation, m.Demodulation);
    selectCode(CbBandwidth, m.Bandwidth);
    TbSquelchVal->setText(formatted(m.SquelchLevel, "#0.00"));
    selectCode(CbSquelchStat, m.SquelchOn);
    TbAttennaNumber->setText(QString::number(m.AntennaNumber));
    selectCode(CbAttnStatus, m.Attenuator);
    selectCode(CbAFCStatus, m.Afc);
    TbDescription->setText(m.Description);
    selectCode(CbStatus, m.Suppressed);
    selectCode(CbDFSquelchStat, m.DfSquelch);
    TbDFSquelchVal->setText(formatted(m.DfSquelchLevel, "#0.00"));
    TbDFMeasurementTime->setText(formatted(m.DfMeasTime, "#0.00"));
    selectCode(CbFrequencySpan, m.FrequencySpan);
    selectCode(CbDFStep, m.DfStep);
    selectCode(CbDFBw, m.DfBandwidth);
    // Title: the caption, the separator text, then the memory's number.
    setWindowTitle(LangGetString(txt::CaptionEditMemoryItem) + LangGetString(txt::CaptionSeparator) +
                   QString::number(m.ItemNumber));
    EditorDataChanged = changedOnEntry_;
}

bool fmEditorMemoryListProp::checkFrequency(double& value, bool report) {
    // The value comes back in the stored scale, and ok() assigns it to m.Frequency unchanged,
    // while dlgLoad divides by kMHz for display.
    return EdCheckScaledField(TbFrequency, value, ValueLimits.MinFrequencyApplication,
                              ValueLimits.MaxFrequencyApplication, kMHz, "#0.000000", report, report);
}
bool fmEditorMemoryListProp::checkSquelch(double& value, bool report) {
    return EdCheckDoubleField(TbSquelchVal, value, ValueLimits.MinSquelchLevel, ValueLimits.MaxSquelchLevel, "#0.00",
                              report, report);
}
bool fmEditorMemoryListProp::checkAntenna(int16_t& value, bool report) {
    return EdCheckIntegerField(TbAttennaNumber, value, ValueLimits.MinAntennaNr, ValueLimits.MaxAntennaNr, report,
                               report);
}
bool fmEditorMemoryListProp::checkDfSquelch(double& value, bool report) {
    return EdCheckDoubleField(TbDFSquelchVal, value, ValueLimits.MinDfSquelchLevel, ValueLimits.MaxDfSquelchLevel,
                              "#0.00", report, report);
}
bool fmEditorMemoryListProp::checkMeasTime(double& value, bool report) {
    return EdCheckDoubleField(TbDFMeasurementTime, value, ValueLimits.MinDfMeasTimeInSec,
                              ValueLimits.MaxDfMeasTimeInSec, "#0.00", report, report);
}
bool fmEditorMemoryListProp::checkDescription() {
    return EdCheckFreeOfCsvDelimiters(TbDescription->text());
}

void fmEditorMemoryListProp::ok() {
    // The field being left is checked first, as when the focus moves on.
    if (!EdValidateFocused(this)) return;
    auto refuse = [](QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        return;
    };
    double frequency = 0, squelch = 0, dfSquelch = 0, measTime = 0;
    int16_t antenna = 0;
    // Checks run in a fixed order: frequency, squelch, antenna, the bandwidth and AFC rules, the
    // two DF fields, then the span and step rule. The first failure stops the run, and
    // MemoryItemEdit is left untouched.
    if (!checkFrequency(frequency, true)) return refuse(TbFrequency);
    if (!checkSquelch(squelch, true)) return refuse(TbSquelchVal);
    if (!checkAntenna(antenna, true)) return refuse(TbAttennaNumber);
    const auto demodulation = static_cast<int16_t>(CbModulation->currentIndex());
    // A combination check answers 0 for a forbidden pair. LISTLIB_PLAIN also gives 0 when the
    // export is unbound, so the rule message shows in that case too.
    if (LISTLIB_PLAIN(CheckBandwidthAndDemodulation, int16_t(CbBandwidth->currentIndex()), demodulation) == 0) {
        MsgShow(txt::MsgBandwidthRule);
        return;
    }
    if (LISTLIB_PLAIN(CheckAutoFreqControlAndDemodulation, int16_t(CbAFCStatus->currentIndex()), demodulation) == 0) {
        MsgShow(txt::MsgAfcRule);
        return;
    }
    if (!checkDfSquelch(dfSquelch, true)) return refuse(TbDFSquelchVal);
    if (!checkMeasTime(measTime, true)) return refuse(TbDFMeasurementTime);
    if (LISTLIB_PLAIN(CheckIfPanSpanAndIfPanStep, int16_t(CbFrequencySpan->currentIndex()),
                      int16_t(CbDFStep->currentIndex())) == 0) {
        // A rule failure shows its message and moves no focus, since it concerns two choices at
        // once.
        MsgShow(txt::MsgSpanRule);
        return;
    }
    // Fields are written only here, after every check has passed.
    MemoryItemType& m = MemoryItemEdit;
    m.Frequency = frequency;
    m.SquelchLevel = squelch;
    m.AntennaNumber = antenna;
    m.DfSquelchLevel = dfSquelch;
    m.DfMeasTime = measTime;
    m.Bandwidth = int16_t(CbBandwidth->currentIndex());
    m.Demodulation = demodulation;
    m.SquelchOn = int16_t(CbSquelchStat->currentIndex());
    m.Attenuator = int16_t(CbAttnStatus->currentIndex());
    m.Afc = int16_t(CbAFCStatus->currentIndex());
    m.Suppressed = int16_t(CbStatus->currentIndex());
    m.DfSquelch = int16_t(CbDFSquelchStat->currentIndex());
    m.FrequencySpan = int16_t(CbFrequencySpan->currentIndex());
    m.DfStep = int16_t(CbDFStep->currentIndex());
    m.DfBandwidth = CbDFBw->currentIndex();
    m.Description = TbDescription->text();
    // OK always makes the memory used, even when it was empty before.
    m.Used = true;
    DlgUnload(this, 0);
}

void fmEditorMemoryListProp::cancel() {
    DlgUnload(this, 1);
    // Restoring the entry value undoes the changed flag that typing or choosing in the dialog had
    // set.
    EditorDataChanged = changedOnEntry_;
}

void fmEditorMemoryListProp::deleteEntry() {
    MemoryItemType& m = MemoryItemEdit;
    // Only ItemNumber and the two reserved fields are kept; everything else takes the default
    // values of MemoryItemType.
    const MemoryItemType kept = m;
    m = MemoryItemType{};
    m.ItemNumber = kept.ItemNumber;
    m.Reserved2 = kept.Reserved2;
    m.Reserved3 = kept.Reserved3;
    DlgUnload(this, 0);
    // Delete always marks the list as changed, even when the memory was already empty.
    EditorDataChanged = true;
}
