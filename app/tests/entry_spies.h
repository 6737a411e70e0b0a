#pragma once
// Stand-ins registered at the shell's registration point for as long as they live.
#include "shell/entry_points.h"
#include "shell/help.h"

#include <dynlib/dynlib.h>
#include <help/help.h>

#include <QFile>

#include <QString>

#include <functional>

// The shell's help: keeps the last topic asked for and counts What's This requests.
class HelpSpy : public HelpEntries {
public:
    HelpSpy() { RegisterHelp(this); }
    ~HelpSpy() override { RegisterHelp(nullptr); }
    void showHelp(QWidget*, int id) override { shown = id; }
    void whatsThis() override { ++whatsThisCount; }
    int shown = 0;
    int whatsThisCount = 0;
    // The text of the page the help beside the program gives for the last topic; empty when
    // it has none.
    QByteArray shownPage() const {
        help::setHelpFile(QString::fromStdString(dynlib::programFolder()) + "/" + kHelpFileName);
        const QString page = help::topicPath(shown);
        QFile file(help::helpFolder() + "/" + page);
        const QByteArray text = !page.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        help::setHelpFile({});
        return text;
    }
};

// The main window as the shell's services see it: a plain widget, menu refreshes counted.
class MainWindowSpy : public MainWindowEntries {
public:
    explicit MainWindowSpy(QWidget* window = nullptr) : window_(window) { RegisterMainWindow(this); }
    ~MainWindowSpy() override { RegisterMainWindow(nullptr); }
    QWidget* window() override { return window_; }
    void refreshMenus() override { ++refreshes; }
    int refreshes = 0;

private:
    QWidget* window_;
};

// The file windows as the File menu and the CSV opener reach them.
class FileWindowSpy : public FileWindowEntries {
public:
    FileWindowSpy() { RegisterFileWindows(this); }
    ~FileWindowSpy() override { RegisterFileWindows(nullptr); }
    void makeKindCurrent(FileKind kind) override { currentKind = kind; }
    void setEditorFile(const QString& path) override { editorFile = path; }
    FileKind currentKind = 0;
    QString editorFile;
};

// The connection's "@3" text.
class PrefixSpy : public ConnectionEntries {
public:
    explicit PrefixSpy(std::function<QString()> prefix) : prefix_(std::move(prefix)) { RegisterConnection(this); }
    ~PrefixSpy() override { RegisterConnection(nullptr); }
    std::optional<QString> instrumentPrefix() override { return prefix_(); }

private:
    std::function<QString()> prefix_;
};
