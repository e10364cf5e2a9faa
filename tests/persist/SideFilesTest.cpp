#include "persist/file/SideFiles.h"

#include "support/FailingCalls.h"
#include "support/HeldLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace side_files_test {

// Whether another open of the file could take an exclusive flock now.
bool LockableNow(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

std::vector<std::string> Names(const std::vector<TLeftover>& leftovers) {
    std::vector<std::string> names;
    for (const TLeftover& leftover : leftovers)
        names.push_back(fs::path(leftover.File.Path()).filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SideFiles, AMadeFileHasAMadeNameAndIsHeldLocked) {
    TTempDir dir;
    const std::string prefix = (dir / "Geschenke.wkx.tmp-").string();
    THeldFile file = MakeLockedFile(prefix);
    ASSERT_TRUE(file);
    const std::string name = fs::path(file.Path()).filename().string();
    EXPECT_TRUE(IsMadeName(name, "Geschenke.wkx.tmp-")) << name;
    EXPECT_FALSE(LockableNow(file.Path()));
    // Another copy's look at the leftovers passes it by.
    EXPECT_TRUE(LockLeftovers(prefix, O_RDONLY, true).empty());
    file.Close();
    EXPECT_TRUE(LockableNow(file.Path()));
    EXPECT_EQ(Names(LockLeftovers(prefix, O_RDONLY, true)), std::vector<std::string>{name});
}

// A file made while the calls fail: either it is made and held, or every name made for it is
// removed again, except one given up as another copy's (locked by it, or its name taken
// away): that one is the other copy's to remove.
TEST(SideFiles, MakingAFileUnderFailingCalls) {
    const struct {
        TCallFault fault;
        bool made;
        std::size_t left; // files in the folder afterwards
    } cases[] = {
        {{.Call = "mkostemp", .Nth = 1, .Errno = EEXIST}, false, 0},
        {{.Call = "mkostemp", .Nth = 1, .Errno = EINTR}, true, 1},
        {{.Call = "flock", .Nth = 1, .Errno = EIO}, false, 0},
        {{.Call = "fstat", .Nth = 1, .Errno = EIO}, false, 0},
        {{.Call = "lstat", .Nth = 1, .Errno = EIO}, false, 0},
        {{.Call = "flock", .Nth = 1, .Errno = EWOULDBLOCK}, true, 2},
        {{.Call = "lstat", .Nth = 1, .Errno = ENOENT}, true, 2},
        {{.Call = "flock", .Nth = 1, .Errno = EWOULDBLOCK, .Times = 100}, false, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault.Call + " " + std::to_string(c.fault.Errno) + " x" +
                     std::to_string(c.fault.Times));
        TTempDir dir;
        THeldFile file;
        int error = 0;
        {
            TFailingCalls failing(c.fault);
            file = MakeLockedFile((dir / "Geschenke.wkx.journal-").string());
            error = errno;
            EXPECT_EQ(failing.Failures(), c.fault.Times);
        }
        ASSERT_EQ(static_cast<bool>(file), c.made);
        const std::vector<std::string> left = FileNamesContaining(dir.Path(), "journal");
        EXPECT_EQ(left.size(), c.left);
        if (c.made) {
            EXPECT_TRUE(std::count(left.begin(), left.end(),
                                   fs::path(file.Path()).filename().string()) == 1);
            EXPECT_FALSE(LockableNow(file.Path()));
        } else {
            EXPECT_NE(error, 0);
        }
    }
}

TEST(SideFiles, LeftoversAreFilesNoRunningCopyHolds) {
    TTempDir dir;
    const std::string prefix = (dir / "Geschenke.wkx.journal-").string();
    WriteFileBytes(dir / "Geschenke.wkx.journal-Ab12Cd", "alt");
    WriteFileBytes(dir / "Geschenke.wkx.journal-Held00", "gehalten");
    WriteFileBytes(dir / "Geschenke.wkx.journal-zu-lang", "x");
    WriteFileBytes(dir / "Geschenke.wkx", "Liste");
    fs::create_directory(dir / "Geschenke.wkx.journal-Ordner");
    fs::create_symlink(dir / "Geschenke.wkx", dir / "Geschenke.wkx.journal-Link00");
    THeldLock held(dir / "Geschenke.wkx.journal-Held00");

    std::vector<TLeftover> made = LockLeftovers(prefix, O_RDWR, true);
    EXPECT_EQ(Names(made), std::vector<std::string>{"Geschenke.wkx.journal-Ab12Cd"});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].Info.st_size, 3);
    // Held by this look until it ends.
    EXPECT_FALSE(LockableNow(made[0].File.Path()));
    made.clear();
    EXPECT_EQ(Names(LockLeftovers(prefix, O_RDONLY, false)),
              (std::vector<std::string>{"Geschenke.wkx.journal-Ab12Cd",
                                        "Geschenke.wkx.journal-zu-lang"}));
    // A folder that cannot be read has none.
    EXPECT_TRUE(
        LockLeftovers((dir / "fehlt/Geschenke.wkx.tmp-").string(), O_RDONLY, false).empty());
}

// Names are tried in order up to the bound; a name taken goes on to the next, any other
// failure ends the keeping.
TEST(SideFiles, KeepingTakesTheFirstFreeNameUpToTheBound) {
    const std::string base = "/Ordner/Geschenke.wkx.bak";
    std::vector<std::string> tried;
    const auto takenUpTo = [&](int last) {
        return [&tried, last](const std::string& name) {
            tried.push_back(name);
            errno = EEXIST;
            return static_cast<int>(tried.size()) > last;
        };
    };
    EXPECT_EQ(KeepUnderFreeName(base, takenUpTo(0)), base);
    tried.clear();
    EXPECT_EQ(KeepUnderFreeName(base, takenUpTo(2)), base + "3");
    EXPECT_EQ(tried, (std::vector<std::string>{base, base + "2", base + "3"}));
    tried.clear();
    EXPECT_EQ(KeepUnderFreeName(base, takenUpTo(kMaxKeptNames - 1)),
              base + std::to_string(kMaxKeptNames));
    tried.clear();
    EXPECT_EQ(KeepUnderFreeName(base, takenUpTo(kMaxKeptNames)), "");
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(tried.size(), static_cast<std::size_t>(kMaxKeptNames));

    tried.clear();
    EXPECT_EQ(KeepUnderFreeName(base,
                                [&](const std::string& name) {
                                    tried.push_back(name);
                                    errno = tried.size() == 1 ? EEXIST : ENOSPC;
                                    return false;
                                }),
              "");
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(tried.size(), 2u);
}

// A version kept beside the list is named after the local minute it was kept in, numbered
// when that name is taken; a write that fails leaves nothing behind.
TEST(SideFiles, AKeptVersionIsAFileOfItsOwnNamedAfterItsTime) {
    TTempDir dir;
    const std::string list = (dir / "Geschenke.wkx").string();
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_isdst = -1;
    const std::string base = KeptVersionName(list, std::mktime(&when));
    EXPECT_EQ(base, list + ".sitzung-2026-12-07-0905.bak");
    EXPECT_EQ(KeepText(base, "eins"), base);
    EXPECT_EQ(KeepText(base, "zwei"), base + "2");
    EXPECT_EQ(ReadFileBytes(base), "eins");
    EXPECT_EQ(ReadFileBytes(base + "2"), "zwei");
    {
        TFailingCalls full(TCallFault{.Call = "write", .Nth = 1, .Errno = ENOSPC});
        EXPECT_EQ(KeepText(base, "drei"), "");
    }
    EXPECT_FALSE(fs::exists(base + "3"));
}

} // namespace side_files_test
