/*
 * Reads and sets each screen window's palette and pane colours in its slot, mirroring every change
 * into ScreenSettings, and runs the Options > Colors dialog. The dialog applies each radio click
 * at once through ScSetPalette with a redraw, so the window previews the choice. Cancel puts back
 * the palette recorded in dlgLoad, while Close keeps the last click. ColorOptions opens the dialog
 * only for a used screen window.
 */
#include "screens/palettes.h"

#include <QEvent>

#include <array>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "screens/screen_drawing.h"
#include "screens/window_table.h"
#include "shell/dialog_stack.h"
#include "shell/help.h"
#include "shell/main_window.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "help_ids.h"
#include "text_ids.h"

// Set from the window's palette in dlgLoad and on each click in the dialog.
bool PreviewBlackWhite = false;

// A missing slot or an unknown code gives 0.
int32_t ScColour(int16_t index, int16_t code) {
    const ScreenSlotType* slot = ScSlot(index);
    if (!slot) return 0;
    switch (code) {
        case ColourBackground: return slot->ColBg;
        case ColourForeground: return slot->ColFg;
        case ColourCode2: return slot->ColMg;
        case ColourText: return slot->ColTx;
        default: return 0;
    }
}

int32_t ScBackColour(int16_t index) {
    const ScreenSlotType* slot = ScSlot(index);
    if (!slot) return 0;
    // Any palette other than the colour one reads as white, 0xFFFFFF, whatever the slot holds.
    return slot->PalNr != PaletteColour ? 0xFFFFFF : slot->ColBg;
}

int32_t ScTextColour(int16_t index) {
    const ScreenSlotType* slot = ScSlot(index);
    return slot ? slot->ColTx : 0;
}

// Each change goes both to the slot and to ScreenSettings, so new windows start with it. A
// foreground change also sets the text colour. An unknown code or a missing slot changes nothing
// and skips the redraw.
void ScSetColour(int32_t colour, int16_t index, int16_t code, bool redraw) {
    ScreenSlotType* slot = ScSlot(index);
    if (!slot) return;
    ScreenSettingsType& d = ScreenSettings;
    switch (code) {
        case ColourBackground: slot->ColBg = d.ColBg = colour; break;
        case ColourForeground: slot->ColFg = d.ColFg = slot->ColTx = d.ColTx = colour; break;
        case ColourCode2: slot->ColMg = d.ColMg = colour; break;
        case ColourText: slot->ColTx = d.ColTx = colour; break;
        default: return;
    }
    if (redraw) WinRedraw(index);
}

void ScSetPalette(int16_t palette, int16_t index, bool redraw) {
    ScreenSlotType* slot = ScSlot(index);
    if (!slot) return;
    slot->PalNr = ScreenSettings.PalNr = palette;
    if (redraw) WinRedraw(index);
}

namespace {

// Options > Colors: the palette of the active screen window, applied at each click.
class FmPalette : public StackedDialog {
public:
    explicit FmPalette(QWidget* parent) : StackedDialog(parent) {
        FrPalette = new QGroupBox(this);
        auto* options = new QVBoxLayout(FrPalette);
        for (QRadioButton*& op : OpPalette) options->addWidget(op = new QRadioButton(FrPalette));
        BtClose = new QPushButton(this);
        BtCancel = new QPushButton(this);
        BtHelp = new QPushButton(this);
        auto* buttons = new QHBoxLayout;
        for (QPushButton* b : {BtClose, BtCancel, BtHelp}) {
            // None of the buttons turns default when it takes focus.
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        auto* column = new QVBoxLayout(this);
        column->addWidget(FrPalette);
        column->addLayout(buttons);
        StatusHelpOnHover(this, StatusClearMessage);
        // A plain pair, not a structured binding: clang 14 (the fuzz build) cannot capture one.
        for (const auto& hover : {std::pair<QWidget*, uint32_t>{FrPalette, txt::PaletteGroupStatus},
                                  {OpPalette[0], txt::PaletteColourStatus},
                                  {OpPalette[1], txt::PaletteBlackWhiteStatus}})
            StatusHelpOnHover(hover.first, [id = hover.second] { StatusShowHelpId(id); });
        StatusHelpOnHover(BtClose, StatusHelpClose);
        StatusHelpOnHover(BtCancel, StatusHelpCancel);
        StatusHelpOnHover(BtHelp, StatusHelpHelp);
        // Each click applies the palette to the active window at once; Close keeps it and Cancel
        // undoes it.
        connect(OpPalette[0], &QRadioButton::clicked, this, [this] { choose(PaletteColour); });
        connect(OpPalette[1], &QRadioButton::clicked, this, [this] { choose(PaletteBlackWhite); });
        connect(BtClose, &QPushButton::clicked, this, [this] { DlgUnload(this, 0); });
        connect(BtCancel, &QPushButton::clicked, this, [this] { cancel(); });
        connect(BtHelp, &QPushButton::clicked, this, [this] { HelpShowContext(this, hlp::PaletteHelpButton); });
    }

    void dlgLoad() override {
        LangApplyForm(this, hlp::PaletteLayout, txt::PaletteTitle);
        const std::pair<QWidget*, uint32_t> captions[] = {
            {FrPalette, txt::PaletteGroup}, {OpPalette[0], txt::PaletteColour}, {OpPalette[1], txt::PaletteBlackWhite},
            {BtClose, txt::PaletteClose},   {BtCancel, txt::PaletteCancel},     {BtHelp, txt::PaletteHelp}};
        for (auto [w, id] : captions) LangApplyControl(w, id);
        const std::pair<QWidget*, int> helpIds[] = {
            {this, hlp::Palette},          {FrPalette, hlp::PaletteGroup},
            {OpPalette[0], hlp::PaletteColour}, {OpPalette[1], hlp::PaletteBlackWhite},
            {BtClose, hlp::PaletteClose},  {BtCancel, hlp::PaletteCancel},
            {BtHelp, hlp::PaletteHelpButton}};
        for (auto [w, id] : helpIds) w->setProperty("helpContextId", id);
        BtHelp->setVisible(false);  // this product variant has no Help button here
        const ScreenSlotType* slot = ScSlot(ActiveWindowIndex);
        // The palette in force when the dialog opens, which Cancel restores; with no slot it
        // counts as colour. Any value other than black and white checks the colour button.
        opening_ = slot ? slot->PalNr : int16_t(PaletteColour);
        PreviewBlackWhite = opening_ == PaletteBlackWhite;
        OpPalette[opening_ == PaletteBlackWhite ? 1 : 0]->setChecked(true);
    }

    void choose(int16_t palette) {
        ScSetPalette(palette, ActiveWindowIndex, true);
        PreviewBlackWhite = palette == PaletteBlackWhite;
    }

    void cancel() {
        const ScreenSlotType* slot = ScSlot(ActiveWindowIndex);
        // The palette is set back only when a click changed it, which spares a needless redraw.
        if (slot && slot->PalNr != opening_) ScSetPalette(opening_, ActiveWindowIndex, true);
        DlgUnload(this, 1);
    }

    QGroupBox* FrPalette;
    std::array<QRadioButton*, 2> OpPalette{};
    QPushButton* BtClose;
    QPushButton* BtCancel;
    QPushButton* BtHelp;

private:
    int16_t opening_ = PaletteColour;
};

}  // namespace

// The dialog is parented to the main window and lives on this function's stack.
void ScPaletteDialog() {
    FmPalette dialog(MfMain::instance());
    DlgShow(&dialog);
}

// Only a used window is considered, and the dialog opens only for a screen window. The status bar
// returns to ready afterwards, and the window is refreshed even when unused.
void ColorOptions() {
    const int16_t index = ActiveWindowIndex;
    if (WinIsUsed(index)) {
        if (WinKind(index) == WindowScreen) ScPaletteDialog();
        StatusReady();
    }
    WinRefresh(index);
}
