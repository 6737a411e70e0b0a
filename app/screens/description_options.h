#pragma once
// Options > Description: the line length of the active screen window's description,
// checked against the limits of the window's kind, applied at once (Apply), kept (Close)
// or undone (Cancel).
#include "shell/dialog_stack.h"

#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QLineEdit;
class QToolButton;

// The up-down control coupled to the line-length box: steps the value within its limits.
class UpDownControl : public QWidget {
    Q_OBJECT
public:
    UpDownControl(QLineEdit* buddy, QWidget* parent);
    void setRange(int minimum, int maximum);
    int value() const { return value_; }
    void setValue(int value);  // also writes the buddy's text
    QToolButton* up;
    QToolButton* down;
private:
    void step(int delta);
    QLineEdit* buddy_;
    int min_ = 0, max_ = 100, value_ = 0;
};

extern bool DescrOptionsOpen;  // the description pane ignores its change notices meanwhile

// The active screen window as the dialog sees it (the screen-window module fills it in).
struct DescrTarget {
    int kind = 2;                       // WindowKind
    int16_t* lineWidth = nullptr;       // DescrLineWidth of the window record
    QString* description = nullptr;     // Description of the record (at most 1120 characters)
    std::function<QString()> paneText;  // text of the description box
    std::function<void(const QString&)> setPaneText;
    std::function<void()> select;       // WinSelect of the window
    std::function<void()> relayout;     // WinUpdateDescr of the window
    std::function<QString(const QString&, int16_t)> cutLines;  // DescrCutLines
};

struct DescrLimits {
    int minimum, maximum, defaultWidth;
};
DescrLimits DescrLimitsOf(int kind);

class FmDescription : public StackedDialog {
    Q_OBJECT
public:
    explicit FmDescription(DescrTarget target, QWidget* parent = nullptr);
    void dlgLoad() override;
    void dlgUnload() override;
    // The check of an entered number: the value rounded (halves to even) within the limits.
    bool ValidInt(const QString& text, int16_t& value) const;
    // The width typed, shown in the up-down; false (reported, focus back) when out of range.
    bool takeWidth(int16_t& value);
    void apply();
    void setDefault();
    void closeKeep();
    void cancel();

    QLineEdit* Tb;
    UpDownControl* UpDown;
    QLabel* LbText1;
    QLabel* LbText2;
    QLabel* LbDefault;
    QPushButton* BtDefault;
    QPushButton* BtApply;
    QPushButton* BtClose;
    QPushButton* BtCancel;
    QPushButton* BtHelp;

private:
    QString cut(int16_t width) const;
    DescrTarget target_;
    DescrLimits limits_;
    int16_t openingWidth_ = 0;
    QString openingText_;
};
