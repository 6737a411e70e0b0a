/*
 * Tests the help module against a temporary help folder. SetUp writes a map of ids to pages and a
 * few pages, points the module at a help file path beside that folder, and swaps the desktop URL
 * opener for one that records each URL. The checks look only at return values and the recorded
 * URLs.
 */
#include "help/help.h"

#include "desktop/shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    // ASSERT_TRUE here returns only from this helper, so the failure is recorded but SetUp carries
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir("LUMIVO");
        // The map holds a comment line, spaces around '=', a page outside the folder, a
        // non-numeric entry and a page that is never written.
        writeFile(dir.filePath("LUMIVO/map.txt"), "# ids\n11905 = open.html\n12=../outside.html\nx=y\n10008=missing.html\n");
        writeFile(dir.filePath("LUMIVO/open.html"), "<p>open</p>");
        writeFile(dir.filePath("LUMIVO/search.html"), "<p>search</p>");
        writeFile(dir.filePath("outside.html"), "<p>outside</p>");
        help::setHelpFile(dir.filePath("LUMIVO.chm"));
        desktop::setUrlOpener([this](const QUrl& u) { opened.push_back(u); return true; });
    }
    // Clearing the opener keeps later tests from calling a lambda that captured this fixture.
    void TearDown() override { desktop::setUrlOpener({}); }
    QTemporaryDir dir;
    std::vector<QUrl> opened;
};

TEST_F(HelpTest, ContextIdsOpenTheirTopicsOnly) {
    EXPECT_TRUE(help::helpExists());
    EXPECT_TRUE(help::showContext(11905));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(), dir.filePath("LUMIVO/open.html"));
    EXPECT_FALSE(help::showContext(99999));  // not in the map
    EXPECT_FALSE(help::showContext(10008));  // mapped, page missing
    EXPECT_FALSE(help::showContext(12));     // a page outside the help folder is refused
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(HelpTest, SearchCarriesItsTextAndMissingPagesFailQuietly) {
    EXPECT_TRUE(help::showSearch("help-1"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue("q"), "help-1");
    EXPECT_FALSE(help::showContents());
    EXPECT_FALSE(help::showIndex());
}

TEST(HelpNoFile, NothingExists) {
    help::setHelpFile("/no/such/folder/LUMIVO.chm");
    EXPECT_FALSE(help::helpExists());
    EXPECT_FALSE(help::showContext(1));
}

}  // namespace
