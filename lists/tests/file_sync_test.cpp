// Saved list files reach the disk before they take the target's name: a new file and one that
// replaces an old file, through each way the library writes its files.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dorvane.h"
#include "sync_order.h"

namespace {

TEST(FileSync, SavedListsAreOnTheDiskBeforeTheyTakeTheName) {
    const struct {
        const char* what;
        const char* name;
        int16_t (*save)(const char* path);
    } savers[] = {
        {"memory list", "list.memlst", [](const char* p) { int16_t e = -1; MemoryListSaveFile(&e, &p); return e; }},
        {"suppress list", "list.suplst", [](const char* p) { int16_t e = -1; SuppressListSaveFile(&e, &p); return e; }},
        {"correction set", "set.bin", [](const char* p) {
             const int16_t made = AntCorrCreateNew();
             return made != 0 ? made : AntCorrSaveFile(&p);
         }},
    };
    char folder[] = "/tmp/dorvane-sync-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    for (const auto& s : savers) {
        const std::string target = std::string(folder) + "/" + s.name;
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE(std::string(s.what) + (replacing ? ", replacing a file" : ", a new file"));
            if (replacing) std::ofstream(target, std::ios::binary) << "an old file";
            syncorder::SyncLog log;
            ASSERT_EQ(s.save(target.c_str()), 0);
            EXPECT_EQ(log.whyNotSyncedBeforeRename(target), "");
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
