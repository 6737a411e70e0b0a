/*
 * Tests that dynlib loads libraries only by bare file name from the program folder. Relative or
 * absolute paths and missing files give null. setProgramFolder changes where the loader looks.
 */
#include "dynlib/dynlib.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(Dynlib, ProgramFolderIsTheExecutablesFolder) {
    // On Linux, /proc/self/exe links to the running executable.
    auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(dynlib::programFolder(), exe.parent_path().string());
}

TEST(Dynlib, RefusesPathsAndMissingFiles) {
    EXPECT_EQ(dynlib::load("../libc.so.6"), nullptr);
    EXPECT_EQ(dynlib::load("/lib/x86_64-linux-gnu/libc.so.6"), nullptr);
    EXPECT_EQ(dynlib::load("libNoSuchThing.so"), nullptr);
    EXPECT_EQ(dynlib::resolve("../libm.so.6", "cos"), nullptr);
}

TEST(Dynlib, LoadsFromTheChosenFolderOnly) {
    dynlib::setProgramFolder("/lib/x86_64-linux-gnu");
    ASSERT_NE(dynlib::load("libm.so.6"), nullptr);
    EXPECT_EQ(dynlib::resolve("libm.so.6", "no_such_export"), nullptr);
    using Cos = double (*)(double);
    auto cosFn = dynlib::bind<Cos>("libm.so.6", "cos");
    ASSERT_NE(cosFn, nullptr);
    EXPECT_DOUBLE_EQ(cosFn(0.0), 1.0);
    // Restores an empty folder setting so later tests start without this one.
    dynlib::setProgramFolder("");
}
