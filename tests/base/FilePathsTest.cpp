/*
 * Checks the path helpers: splitting a path into folder and name, finding the running executable,
 * choosing the folder for the gift list and creating it. The list stays beside the program when
 * that folder is writable and has no data folder mark; otherwise it goes under the given data
 * folder or the home folder's default. Several tests build real folders with mkdtemp and remove
 * them afterwards; one forks a child that runs as another user.
 */
#include "base/FilePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace file_paths_test {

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
    // equivalent compares the files themselves, not the spelling of the two paths.
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
    EXPECT_EQ(ExecutableFolder(), FolderOfPath(path));
}

TEST(FilePaths, TheListStaysBesideAProgramThatMayWriteThere) {
    const std::string folder = std::filesystem::temp_directory_path().string() + "/";
    EXPECT_EQ(DataFolderFor(folder, "/x/data", "/home/u"), folder);
}

// As the package installs it: the mark beside the program sends the list to the data folder
// even where the program's folder is writable (root in /usr).
TEST(FilePaths, TheDataFolderMarkSendsTheListToTheDataFolder) {
    char pattern[] = "/tmp/wk-mark-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern then names the created folder.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = std::string(pattern) + "/";
    // The folder is writable, so only the mark can send the list elsewhere.
    ASSERT_EQ(::access(folder.c_str(), W_OK | X_OK), 0);
    const std::string mark = folder + kDataFolderMarkName;
    { std::ofstream(mark) << "x"; }
    EXPECT_EQ(DataFolderFor(folder, "/x/data", "/home/u"), "/x/data/wichtelkiste/");
    EXPECT_EQ(DataFolderFor(folder, nullptr, "/home/u"), "/home/u/.local/share/wichtelkiste/");
    // Only that name counts: another file beside the program changes nothing.
    ASSERT_EQ(::rename(mark.c_str(), (mark + ".old").c_str()), 0);
    EXPECT_EQ(DataFolderFor(folder, "/x/data", "/home/u"), folder);
    std::filesystem::remove_all(pattern);
}

TEST(FilePaths, ElseItGoesToTheUsersDataFolder) {
    const std::string readOnly = "/nicht/da/";
    EXPECT_EQ(DataFolderFor(readOnly, "/x/data", "/home/u"), "/x/data/wichtelkiste/");
    EXPECT_EQ(DataFolderFor(readOnly, "/x/data//", "/home/u"), "/x/data/wichtelkiste/");
    // Unset, empty or relative: the default under the home folder.
    EXPECT_EQ(DataFolderFor(readOnly, nullptr, "/home/u"), "/home/u/.local/share/wichtelkiste/");
    EXPECT_EQ(DataFolderFor(readOnly, "", "/home/u/"), "/home/u/.local/share/wichtelkiste/");
    EXPECT_EQ(DataFolderFor(readOnly, "data", "/home/u"), "/home/u/.local/share/wichtelkiste/");
    // Without HOME, the home folder the system knows for the user.
    const std::string fromSystem = DataFolderFor(readOnly, nullptr, nullptr);
    // Only the ending is checked, since the home folder the system gives differs between machines.
    EXPECT_TRUE(fromSystem.ends_with("/.local/share/wichtelkiste/")) << fromSystem;
}

// A folder of root's, as the program's folder after an install into /usr: an ordinary user
// may not write there.
TEST(FilePaths, AnOrdinaryUserInRootsFolderGetsTheDataFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    char pattern[] = "/tmp/wk-root-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // 0755 lets every user enter the folder but only its owner, root, write there.
    ASSERT_EQ(::chmod(pattern, 0755), 0);
    const std::string folder = std::string(pattern) + "/";
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group is changed first, since after setuid the process may no longer change it. Exit
        // code 2 means the switch failed, 1 a wrong folder, 0 the expected one.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(DataFolderFor(folder, nullptr, "/home/u") == "/home/u/.local/share/wichtelkiste/" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::rmdir(pattern);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(FilePaths, TheDataFolderIsMadeForTheUserOnly) {
    char pattern[] = "/tmp/wk-home-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = std::string(pattern) + "/.local/share/wichtelkiste/";
    EXPECT_TRUE(MakeUserFolders(folder));
    // A second call on folders that already exist still succeeds.
    EXPECT_TRUE(MakeUserFolders(folder));
    for (const char* part : {"/.local", "/.local/share", "/.local/share/wichtelkiste"}) {
        struct stat info;
        ASSERT_EQ(::stat((std::string(pattern) + part).c_str(), &info), 0) << part;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // Every level created gets mode 0700, not only the last.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << part;
    }
    std::filesystem::remove_all(pattern);
    // Nothing can be created under a file in /proc, so the call reports failure.
    EXPECT_FALSE(MakeUserFolders("/proc/self/status/x/"));
}

} // namespace file_paths_test
