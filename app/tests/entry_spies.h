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

// The editor of every list kind, as the File menu, the CSV opener and the file windows
// reach it: the kind and the file of the last opening.
class EditorSpy : public ListEditor {
public:
    EditorSpy() {
        for (const ListKind& k : ListKinds())
            if (k.list) RegisterEditor(k.kind, this);
    }
    ~EditorSpy() override {
        for (const ListKind& k : ListKinds())
            if (k.list) RegisterEditor(k.kind, nullptr);
    }
    void open(FileKind kind, const QString& path) override {
        openedKind = kind;
        openedFile = path;
    }
    FileKind openedKind = 0;
    QString openedFile;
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
