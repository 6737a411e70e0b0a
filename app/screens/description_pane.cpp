/*
 * Lays out and maintains a screen window's description pane: a text box centred at the bottom of
 * the client area, a one-pixel line above it and the graph above that. DescrShow and DescrHide
 * switch the pane on and off. DescrFitFont sizes the font so a line of DescrLineWidth blanks fills
 * the width, DescrPlacePane positions box and line, and DescrFitFormHeight sizes the form to graph
 * plus pane plus status. The record stores CRLF breaks while the box holds LF, so each transfer
 * converts. DescrChanged keeps typed text in the record and refuses an edit past ten lines; the
 * status pane is filled but kept hidden.
 */
#include "screens/description_pane.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

#include "gdi/fonts.h"
#include "screens/description_options.h"
#include "screens/picture_box_drawing.h"
#include "screens/screen_drawing.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/main_window.h"
#include "shell/settings_file.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "text_ids.h"

namespace {

// The ceiling used both by DescrChanged and by DescrCutLines.
constexpr int kMaxDescriptionLines = 10;

// Re-entry guards: a call made while the same update is running returns at once.
bool gDescrUpdating = false;
bool gSstUpdating = false;

// The record keeps CRLF breaks; the text box uses LF.
QString withCrLf(QString text) { return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n")); }
QString withLf(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

QString trimmedRight(QString text) {
    while (text.endsWith(' ')) text.chop(1);
    return text;
}

// The font width of n blanks.
double blanksWidth(const QFont& font, int n) { return QFontMetricsF(font).horizontalAdvance(QString(n, ' ')); }

}  // namespace

void DescrChanged(MfScreen* form) {
    const int16_t i = form->index();
    // Ignored while Options > Description rewrites the pane, and for an unused window or a hidden
    // box.
    if (DescrOptionsOpen || !WinIsUsed(i) || !form->TbDescription->isVisible()) return;
    WindowType& w = Windows[size_t(i)];
    if (DescrLineCount(i) <= kMaxDescriptionLines) {
        w.Description = trimmedRight(withCrLf(form->TbDescription->toPlainText())).left(kDescriptionMax);
        DescrFitFormHeight(i);
        DescrPlacePane(i);
        // The graph should end at the separator line, or at the client bottom when that line is
        // hidden; on a mismatch the pane is shown again and the graph recopied from PbDefGraph.
        const int expected = form->LnDescr->isVisible() ? form->LnDescr->y() : form->clientHeight();
        if (form->PbGraph->height() != expected) {
            FrmShowPane(form, i);
            PbCopyPicture(form->PbDefGraph, form->PbGraph->box(), true);
            form->PbGraph->box().refresh();
        }
    } else {
        // An edit that makes an eleventh line is undone by reloading the stored text; blocking
        // signals keeps this reset from re-entering DescrChanged.
        const QSignalBlocker block(form->TbDescription);
        form->TbDescription->setPlainText(withLf(trimmedRight(w.Description)));
        form->TbDescription->moveCursor(QTextCursor::End);
        form->TbDescription->setFocus();
    }
}

// ---- description pane ----

void DescrUpdate(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form || gDescrUpdating) return;
    gDescrUpdating = true;
    if (WinDescrVisible(index)) DescrShow(index);
    else DescrHide(index);
    gDescrUpdating = false;
}

void DescrShow(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form || !form->isVisible() || form->TbDescription->isVisible()) return;
    WindowType& w = Windows[size_t(index)];
    // Showing the pane counts as a change to the window.
    w.Modified = true;
    {
        // Blocked so that loading the stored text runs no change handling.
        const QSignalBlocker block(form->TbDescription);
        form->TbDescription->setPlainText(withLf(trimmedRight(w.Description)));
    }
    form->TbDescription->show();  // visible first: the pane's measures count it
    form->LnDescr->show();
    DescrFitFont(index, form->clientWidth());
    DescrFitFormHeight(index);
    DescrPlacePane(index);
    DescrApplyColours(index);
    form->TbDescription->setFocus();
}

void DescrHide(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form || !form->TbDescription->isVisible()) return;
    form->TbDescription->hide();
    form->LnDescr->hide();
    DescrFitFormHeight(index);
}

void DescrFitFont(int16_t index, int32_t width) {
    MfScreen* form = WinForm(index);
    if (!form || !form->TbDescription->isVisible()) return;
    // A width under 2 pixels is treated as unknown and replaced by the client width.
    if (width < 2) width = form->clientWidth();
    QWidget* client = form->client();
    QFont font(gdi::fontFamilyFor(QStringLiteral("Courier New")));
    font.setPointSizeF(9);
    font.setBold(WinKind(index) == WindowScreen);
    client->setFont(font);
    const int n = Windows[size_t(index)].DescrLineWidth;
    // Grows until n blanks reach the width, then shrinks until they fit; either loop stops early
    // when no further size step exists. Example: 70 blanks 490 px wide in a 600 px client grow
    // past 600, then step back to the first size not wider than 600.
    while (blanksWidth(client->font(), n) < width)
        if (!FrmFontSizeUp(client)) break;
    while (blanksWidth(client->font(), n) > width)
        if (!FrmFontSizeDown(client)) break;
    form->TbDescription->setFont(client->font());
}

int32_t DescrLineHeight(int16_t index) {
    MfScreen* form = WinForm(index);
    // Rounded up to whole pixels so stacked lines do not overlap.
    return form ? int32_t(std::ceil(QFontMetricsF(form->client()->font()).lineSpacing())) : 0;
}

int32_t DescrLineCount(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form) return 0;
    int32_t lines = 0;
    QTextDocument* doc = form->TbDescription->document();
    // Forces layout now, so the block layouts count lines for the current text and width.
    doc->documentLayout()->documentSize();  // lays the text out at the box's width
    // An empty paragraph has no layout lines yet takes one line on screen, hence the minimum of 1.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) lines += std::max(1, b.layout()->lineCount());
    return lines;
}

int32_t DescrPaneHeight(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form || !form->TbDescription->isVisible()) return 0;
    // The +1 is the separator line above the box. Example: 3 lines at 14 px give 43.
    return std::max(DescrLineCount(index), 1) * DescrLineHeight(index) + 1;
}

void DescrPlacePane(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form || !WinDescrVisible(index) || !form->TbDescription->isVisible()) return;
    const int32_t w = int32_t(blanksWidth(form->client()->font(), Windows[size_t(index)].DescrLineWidth));
    const int32_t cw = form->clientWidth(), ch = form->clientHeight();
    // Set to the final width first so the text rewraps there before lines are counted; the height
    // of 10 is replaced next.
    form->TbDescription->setGeometry(int32_t((cw - w) / 2.0), 0, w, 10);
    const int32_t h = int32_t(std::max(DescrLineCount(index), 1) * DescrLineHeight(index));
    // Centred horizontally and resting on the client bottom: a client 800 wide and a box 560 wide
    // give x = 120.
    form->TbDescription->setGeometry(int32_t((cw - w) / 2.0), ch - h, w, h);
    form->LnDescr->setGeometry(0, ch - (h + 1), cw, 1);
}

void DescrFitFormHeight(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form) return;
    // While a resize of this window is under way, a nested call only lets events run and returns.
    if (WinIsLayoutBusy(index)) {
        QApplication::processEvents();
        return;
    }
    if (form->stateCode() == 0) {
        // The busy flag makes the calls triggered by the resize return early.
        WinSetLayoutBusy(true, index);
        form->setClientSize(form->clientWidth(), form->PbGraph->height() + DescrPaneHeight(index) + SstHeight(index));
        WinSetLayoutBusy(false, index);
        QApplication::processEvents();
    } else {
        // In any other state code the size stays and the window's description layout is updated
        // instead.
        WinUpdateDescr(index);
    }
}

namespace {

// The window's pane colours; the form takes the background. Null for a window without form.
MfScreen* paneColours(int16_t index, QColor& back, QColor& text) {
    MfScreen* form = WinForm(index);
    if (!form) return nullptr;
    back = gdi::toQColor(gdi::ColorRef(WinBackColour(index)));
    text = gdi::toQColor(gdi::ColorRef(WinTextColour(index)));
    form->setBackColour(back);
    return form;
}

}  // namespace

void DescrApplyColours(int16_t index) {
    QColor back, text;
    MfScreen* form = paneColours(index, back, text);
    if (!form) return;
    QPalette line = form->LnDescr->palette();
    // The separator line is drawn in the text colour.
    line.setColor(QPalette::Window, text);
    form->LnDescr->setPalette(line);
    QPalette box = form->TbDescription->palette();
    box.setColor(QPalette::Base, back);
    box.setColor(QPalette::Text, text);
    form->TbDescription->setPalette(box);
    form->update();
}

QStringList DescrGetLines(const QPlainTextEdit* box) {
    QStringList lines;
    if (!box) return lines;
    QTextDocument* doc = box->document();
    doc->documentLayout()->documentSize();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        const QString text = b.text();
        // A block with no layout lines yields its whole text, so an empty paragraph still gives an
        // empty entry.
        if (!layout || layout->lineCount() == 0) {
            lines << text;
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // Each entry is one wrapped visual line, not a whole paragraph.
            lines << text.mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

QString DescrCutLines(const QString& text, int16_t lineLength) {
    const int length = int(text.size());
    // p scans from the second character and line counts lines begun; a line ends at each CRLF or
    // when p reaches lineLength times the current line number.
    int p = 1, line = 1;
    bool atBreak = false;
    for (; p < length; ++p) {
        atBreak = text.mid(p - 1, 2) == QStringLiteral("\r\n");
        if (atBreak || p == lineLength * line) {
            if (++line > kMaxDescriptionLines) break;
        }
    }
    // The text fits in ten lines and is returned whole. Example: lineLength 5 and 60 characters
    // with no breaks: line reaches 11 at p = 50, so the first 50 characters come back.
    if (p >= length) return text;
    // At a CRLF p indexes the LF; stepping back cuts before the CR so no half break remains.
    if (atBreak) --p;
    return text.left(p);
}

// ---- status pane (kept hidden) ----

void SstUpdate(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form || gSstUpdating) return;
    gSstUpdating = true;
    const double date = ScFileDate(index);
    // The three heading labels get the short date, the heading text and the long time of the
    // window's file date.
    form->TbStatHead[0]->setText(IniFormatShortDate(date));
    form->TbStatHead[1]->setText(LangGetString(txt::ScreenWindowStatusHeading));
    form->TbStatHead[2]->setText(IniFormatLongTime(date));
    // Filled, then hidden, and the description re-placed for the height that remains.
    SstHide(index);
    DescrPlacePane(index);
    gSstUpdating = false;
}

void SstHide(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form || !form->TbStatus->isVisible()) return;
    DescrFitFormHeight(index);
    for (QLabel* l : form->TbStatHead) l->hide();
    form->TbStatus->hide();
    form->LnStatus->hide();
}

void SstApplyColours(int16_t index) {
    QColor back, text;
    MfScreen* form = paneColours(index, back, text);
    if (!form) return;
    // The status widgets mix text boxes, labels and a line, so both the base/text and the
    // window/window-text roles get the colours.
    for (QWidget* w : std::initializer_list<QWidget*>{form->TbStatus, form->LnStatus, form->TbStatHead[0],
                                                       form->TbStatHead[1], form->TbStatHead[2]}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, back);
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::WindowText, text);
        w->setPalette(p);
    }
    form->update();
}

int32_t SstLineCount(int16_t index) {
    MfScreen* form = WinForm(index);
    if (!form) return -1;
    const QString text = form->TbStatus->toPlainText();
    // -1 without a form or for empty text, else the number of LF breaks. Example: "a\nb\n" splits
    // into three parts and gives 2.
    return text.isEmpty() ? -1 : int32_t(text.split(QStringLiteral("\n")).size()) - 1;
}

// ---- Options > Description ----

void DescrOptions() {
    const int16_t index = ActiveWindowIndex;
    MfScreen* form = WinForm(index);
    // Without a form for the active window no dialog opens, but the status bar is still reset.
    if (form) {
        WindowType& w = Windows[size_t(index)];
        DescrTarget target;
        target.kind = w.Kind;
        // The dialog writes straight into the window record through these pointers; the lambdas
        // convert between the box's LF and the record's CRLF.
        target.lineWidth = &w.DescrLineWidth;
        target.description = &w.Description;
        target.paneText = [form] { return withCrLf(form->TbDescription->toPlainText()); };
        target.setPaneText = [form](const QString& t) { form->TbDescription->setPlainText(withLf(t)); };
        target.select = [index] { WinSelect(index); };
        target.relayout = [index] { WinUpdateDescr(index); };
        target.cutLines = DescrCutLines;
        FmDescription dialog(target, MfMain::instance());
        DlgShowModal(&dialog);
    }
    StatusReady();
}
