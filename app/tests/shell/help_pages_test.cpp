// The help pages shipped beside the program: every topic the program asks for by id is
// there, and every page the map names exists.
#include "shell/help.h"
#include "shell/menus.h"
#include "test_paths.h"

#include <dynlib/dynlib.h>
#include <help/help.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

class HelpPages : public ::testing::Test {
protected:
    void SetUp() override {
        folder = QString::fromStdString(dynlib::programFolder());
        help::setHelpFile(folder + "/" + kHelpFileName);
    }
    void TearDown() override { help::setHelpFile({}); }
    bool hasPage(int id) {
        const QString page = help::topicPath(id);
        return !page.isEmpty() && QFileInfo(help::helpFolder() + "/" + page).isFile();
    }
    QString folder;
};

TEST_F(HelpPages, EveryIdTheProgramAsksForHasAPage) {
    ASSERT_TRUE(QFileInfo(help::helpFolder() + "/index.html").isFile()) << help::helpFolder().toStdString();
    for (const char* page : {"keywords.html", "search.html"})
        EXPECT_TRUE(QFileInfo(help::helpFolder() + "/" + page).isFile()) << page;
    for (const TopMenuDef& def : MnMainMenu()) {
        EXPECT_TRUE(hasPage(def.helpId)) << def.name;
        for (const MenuItemDef& item : def.items)
            if (item.name) {
                EXPECT_TRUE(hasPage(item.helpId)) << item.name;
            }
    }
    for (int i = 0; i < kToolCount; ++i) EXPECT_TRUE(hasPage(MnToolDef(i).helpId)) << "tool " << i;
    // Main window, connection icons, the Connect item's two ids and the dialogs' Help buttons.
    for (int id : {11801, 13608, 13610, 11939, 11941, 10401, 10407, 10436, 10446, 10301, 12401, 12414, 14001,
                   10001, 10008, 11701, 11707, 10501, 10509, 11500, 11600,
                   // screen windows (picture file, fetched screen, their panes) and the palette dialog
                   14401, 14402, 14502, 14503, 14504, 13201, 13204, 13206, 13208, 13211, 13213, 13215,
                   // window selection
                   13401, 13404, 13406, 13408, 13409, 13411, 13414, 13418,
                   // the conversion dialog
                   11401, 11404, 11406, 11408, 11409, 11411, 11414, 11417,
                   // the k-factor and suppress list editors
                   11993, 10736, 10759, 10701, 10726, 11997, 10740, 10749, 10769,
                   // the correction set editor (window, name box, k-factor cells, its Help button)
                   10737, 10774, 10704, 11999,
                   // print preview
                   13301, 13304, 13306, 13308, 13309, 13310, 13312, 13315, 13318, 13321, 13324, 13327, 13331,
                   13334, 13337, 13340, 13342, 13344, 13346, 13348,
                   // the table graph and the screen-shot viewer
                   13505, 12488})
        EXPECT_TRUE(hasPage(id)) << id;
}

// A mistyped id in the list of named help ids shows "Help ID ... not found." instead of a
// topic. Layout and text ids need no page; the message box's topics are not in the shipped help.
TEST_F(HelpPages, EveryNamedHelpIdHasAPage) {
    QFile list(testpaths::sourceDir() + "/support/strings/help_ids.tsv");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text)) << list.fileName().toStdString();
    const QStringList withoutPage = {"MsgError", "MsgQuestionIcon", "MsgExclamationIcon"};
    QTextStream in(&list);
    int named = 0;
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split('\t');
        if (fields.size() != 2 || fields[0].startsWith('#')) continue;
        ++named;
        const QString& name = fields[1];
        if (name.endsWith("Layout") || name.endsWith("Text") || withoutPage.contains(name)) continue;
        EXPECT_TRUE(hasPage(fields[0].toInt())) << name.toStdString() << " " << fields[0].toStdString();
    }
    EXPECT_GT(named, 0);
}

TEST_F(HelpPages, EveryMappedPageExists) {
    QFile map(help::helpFolder() + "/map.txt");
    ASSERT_TRUE(map.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&map);
    int lines = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        ++lines;
        const QString page = line.section('=', 1);
        EXPECT_TRUE(QFileInfo(help::helpFolder() + "/" + page).isFile()) << line.toStdString();
    }
    EXPECT_GT(lines, 0);
}

}  // namespace
