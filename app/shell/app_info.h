#pragma once
// What the start-up keeps about the running program (defined with the start-up).
#include <QString>

struct AppInfoType {
    QString WindowTitle;
    QString AppFolder;  // ends in "/"
    int StartupDone = 0;
    QString CommandLine;
    int WinState = 0;
    int LastWindow = 0;
};
extern AppInfoType AppInfo;
extern QString HelpFile;
