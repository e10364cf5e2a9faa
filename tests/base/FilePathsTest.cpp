#include "base/FilePaths.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FilePaths, FolderAndNameOfAPath) {
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {{"/opt/wk/bin/wichtelkiste", "/opt/wk/bin/", "wichtelkiste"},
                 {"/wichtelkiste", "/", "wichtelkiste"},
                 {"/a//wichtelkiste", "/a/", "wichtelkiste"},
                 {"wichtelkiste", "./", "wichtelkiste"},
                 {"a/b/", "a/b/", ""},
                 {"/Gr\xC3\xBC"
                  "n/w",
                  "/Gr\xC3\xBC"
                  "n/",
                  "w"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
        EXPECT_EQ(NameOfPath(c.path), c.name) << c.path;
    }
}

TEST(FilePaths, TheRunningExecutable) {
    const std::string path = ExecutablePath();
    EXPECT_EQ(NameOfPath(path), "wk_base_tests");
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
    EXPECT_EQ(ExecutableFolder(), FolderOfPath(path));
}
