#pragma once
// Help by context id. The help "file" is a folder beside the program: the program names
// it by its help file name, and the folder of the same base name holds
//   map.txt      one "id=page" line per topic (page relative to the folder, "#" comments)
//   index.html   the contents page, keywords.html the index, search.html the search page
// Pages open with the desktop's browser through the shell layer.
#include <QString>

class QWidget;

namespace help {

// Names the help file (for example "<program folder>/LUMIVO.chm"); the topic folder is
// the same path without its extension ("<program folder>/LUMIVO").
void setHelpFile(const QString& helpFile);
QString helpFolder();
// True when the help file or its topic folder exists (what the version list checks).
bool helpExists();

// Opens the topic of a context id; false when the map holds no readable page for it. The
// window that asks (owner, may be null) is the one our own viewer opens beside.
bool showContext(int contextId, QWidget* owner = nullptr);
// Contents, index and search; false when nothing could be opened.
bool showContents(QWidget* owner = nullptr);
bool showIndex(QWidget* owner = nullptr);
bool showSearch(const QString& searchText, QWidget* owner = nullptr);

// The page of a context id as the map names it, "" when unknown (for tests and tooltips).
QString topicPath(int contextId);

}  // namespace help
