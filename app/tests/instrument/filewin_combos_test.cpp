// The PC folder combo: short and full states, drive and level items, walking up, opening,
// choosing a level or a drive, a drive that is not there; the instrument combo.
#include "instrument/folder_combos.h"
#include "instrument/list_names.h"
#include "shell/test_seam.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

namespace {

// Creates base/one/two/three inside a temporary folder and makes the deepest level the current
// PcFolder. seam::activate captures messages in messageLog so tests can count them.
class PcCombo : public ::testing::Test {
protected:
    void SetUp() override {
        seam::activate();
        ASSERT_TRUE(QDir(dir.path()).mkpath("one/two/three"));
        // cleanPath gives base the same form as the folder keys the tests compare against.
        base = QDir::cleanPath(dir.path());
        PcFolder = base + "/one/two/three";
        ComboPrepare(&box);
    }
    void TearDown() override { seam::deactivate(); }
    QString key(int i) const { return box.itemData(i, combo::KeyRole).toString(); }
    int indent(int i) const { return box.itemData(i, combo::IndentRole).toInt(); }
    QString image(int i) const { return box.itemData(i, combo::ImageRole).toString(); }
    // Keys of the level items that follow the drive of base.
    QStringList levelsBelowDrive() const {
        const int drive = box.findData(PcDriveRoot(base), combo::KeyRole);
        QStringList out;
        for (int i = drive + 1; i < box.count() && indent(i) > 1; ++i) out << key(i);
        return out;
    }
    QTemporaryDir dir;
    QString base;
    QComboBox box;
};

// Short state: tag "0", one item showing the last path part, and the full path as the tooltip.
TEST_F(PcCombo, ShortStateHoldsTheCurrentFolderOnly) {
    ComboPcShowCurrent(&box);
    EXPECT_EQ(ComboTag(&box).toStdString(), "0");
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.itemText(0).toStdString(), "three");
    EXPECT_EQ(image(0).toStdString(), "OpenFolder");
    EXPECT_EQ(box.toolTip(), PcFolder);
    // At the root the single item shows the drive image, and its text ends with the root in
    // parentheses.
    PcFolder = "/";
    ComboPcShowCurrent(&box);
    EXPECT_EQ(image(0).toStdString(), "HardDrive");
    EXPECT_TRUE(box.itemText(0).endsWith(" (/)"));
}

// Full state: tag "1". The temporary folder can sit at any depth, so only the last three levels
// are compared. At least four are required: the temporary folder's own levels plus one, two and
// three.
TEST_F(PcCombo, FullStateListsDrivesAndTheLevelsOfTheCurrentFolder) {
    ComboPcFill(&box);
    EXPECT_EQ(ComboTag(&box).toStdString(), "1");
    const QStringList levels = levelsBelowDrive();
    ASSERT_GE(levels.size(), 4);
    EXPECT_EQ(levels.mid(levels.size() - 3).join(',').toStdString(),
              (base + "/one," + base + "/one/two," + base + "/one/two/three").toStdString());
    const int current = box.findData(PcFolder, combo::KeyRole);
    EXPECT_EQ(box.currentIndex(), current);
    EXPECT_EQ(image(current).toStdString(), "OpenFolder");
    // The level above the current one shows a closed folder and sits one indent shallower.
    EXPECT_EQ(image(current - 1).toStdString(), "ClosedFolder");
    EXPECT_EQ(indent(current), indent(current - 1) + 1);
    EXPECT_EQ(indent(box.findData(PcDriveRoot(base), combo::KeyRole)), 1);
    // Every indent-1 item is a drive, labelled with its root in parentheses.
    for (int i = 0; i < box.count(); ++i)
        if (indent(i) == 1) {
            EXPECT_TRUE(box.itemText(i).contains(" (")) << box.itemText(i).toStdString();
        }
}

TEST_F(PcCombo, UpOpenAndChoose) {
    ComboPcFill(&box);
    // Walking up removes the deeper level from the list, not just the selection.
    ComboPcUp(&box);
    EXPECT_EQ(PcFolder.toStdString(), (base + "/one/two").toStdString());
    EXPECT_EQ(box.findData(base + "/one/two/three", combo::KeyRole), -1);
    ComboPcOpen(&box, "three");
    EXPECT_EQ(PcFolder.toStdString(), (base + "/one/two/three").toStdString());
    EXPECT_EQ(box.currentIndex(), box.findData(PcFolder, combo::KeyRole));
    EXPECT_EQ(image(box.findData(base + "/one/two", combo::KeyRole)).toStdString(), "ClosedFolder");
    // A relative name that climbs out is refused, and PcFolder stays unchanged.
    ComboPcOpen(&box, "../..");  // never a way out of the folder
    EXPECT_EQ(PcFolder.toStdString(), (base + "/one/two/three").toStdString());

    // Choosing a level walks up to it and drops the levels below.
    ComboPcChoose(&box, box.findData(base + "/one", combo::KeyRole));
    EXPECT_EQ(PcFolder.toStdString(), (base + "/one").toStdString());
    EXPECT_EQ(box.findData(base + "/one/two", combo::KeyRole), -1);
    EXPECT_EQ(box.currentIndex(), box.findData(PcFolder, combo::KeyRole));

    // Choosing the drive makes its root current and removes every level.
    ComboPcChoose(&box, box.findData(PcDriveRoot(base), combo::KeyRole));
    EXPECT_EQ(PcFolder.toStdString(), PcDriveRoot(base).toStdString());
    EXPECT_TRUE(PcIsRootFolder(PcFolder));
    EXPECT_TRUE(levelsBelowDrive().isEmpty());
}

TEST_F(PcCombo, ADriveThatIsNotThereKeepsTheFolder) {
    ComboPcFill(&box);
    // A drive item whose root does not exist, appended by hand after the real drives.
    box.addItem(" (/no/such/drive)");
    box.setItemData(box.count() - 1, QStringLiteral("/no/such/drive"), combo::KeyRole);
    // Choosing it logs exactly one "Drive not ready" message, keeps PcFolder, and moves the
    // selection back to the current folder's item.
    ComboPcChoose(&box, box.count() - 1);
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text.toStdString(), "Drive not ready");
    EXPECT_EQ(PcFolder.toStdString(), (base + "/one/two/three").toStdString());
    EXPECT_EQ(box.currentIndex(), box.findData(PcFolder, combo::KeyRole));
}

TEST(InstrumentCombo, RootTestAndAFailedQuery) {
    // Only the lone backslash counts as the instrument root; a subfolder and the empty string do
    // not.
    EXPECT_TRUE(ComboIsRoot("\\"));
    EXPECT_FALSE(ComboIsRoot("\\Public"));
    EXPECT_FALSE(ComboIsRoot(""));
    seam::activate();
    QComboBox box;
    // With no link, initialisation fails, reports one message, and leaves a single placeholder
    // item holding a space.
    EXPECT_FALSE(ComboInstrInit(&box));  // no link: reported, placeholder item
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text.toStdString(), "Communication error.");
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.itemText(0).toStdString(), " ");
    seam::deactivate();
}

}  // namespace
