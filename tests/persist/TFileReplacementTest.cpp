#include "persist/file/TFileReplacement.h"

#include "base/Failures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tfile_replacement_test {

namespace fs = std::filesystem;

namespace {

void Write(TFileReplacement& replacement, const std::string& bytes) {
    replacement.Output().WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// The temporary files beside a file.
std::vector<fs::path> Temporaries(const fs::path& file) {
    std::vector<fs::path> found;
    const std::string prefix = file.filename().string() + ".tmp-";
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path());
    return found;
}

// Whether another open of the file could take an exclusive flock now.
bool Lockable(const fs::path& file) {
    int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return locked;
}

TFileIdentity IdentityOnDisk(const fs::path& file) {
    struct stat info;
    if (stat(file.c_str(), &info) != 0)
        return {};
    return TFileIdentity::Of(info);
}

} // namespace

TEST(FileReplacement, WritesALockedFileBesideTheOldOneAndRenamesItWhenComplete) {
    TTempDir dir;
    const fs::path file = dir / "Geschenke.wkx";
    WriteFileBytes(file, "alt");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const TFileIdentity old = IdentityOnDisk(file);

    TFileIdentity written;
    {
        TFileReplacement replacement(file.string());
        EXPECT_TRUE(replacement.Found() == old);
        Write(replacement, "neu");
        const std::vector<fs::path> temporaries = Temporaries(file);
        ASSERT_EQ(temporaries.size(), 1u);
        EXPECT_EQ(temporaries[0].filename().string().size(),
                  std::string("Geschenke.wkx.tmp-XXXXXX").size());
        EXPECT_EQ(fs::status(temporaries[0]).permissions(), fs::status(file).permissions());
        // Both the old file and the new one are held while the new one is written.
        EXPECT_FALSE(Lockable(temporaries[0]));
        EXPECT_FALSE(Lockable(file));
        EXPECT_EQ(ReadFileBytes(file), "alt");
        written = replacement.Commit();
    }
    EXPECT_EQ(ReadFileBytes(file), "neu");
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(written == IdentityOnDisk(file));
    EXPECT_TRUE(written != old);
    EXPECT_TRUE(Temporaries(file).empty());
    EXPECT_TRUE(Lockable(file));
}

TEST(FileReplacement, WithoutCommitTheOldFileStaysAndNothingIsLeft) {
    TTempDir dir;
    const fs::path file = dir / "out.wkx";
    {
        TFileReplacement replacement(file.string());
        EXPECT_FALSE(replacement.Found().Present);
        Write(replacement, "halb");
    }
    EXPECT_FALSE(fs::exists(file));
    WriteFileBytes(file, "alt");
    {
        TFileReplacement replacement(file.string());
        Write(replacement, "halb");
    }
    EXPECT_EQ(ReadFileBytes(file), "alt");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(FileReplacement, ALinkStaysALinkAndADanglingOnesTargetIsCreated) {
    const struct {
        const char* name;
        const char* link;   // where the link lies
        const char* points; // what it says
        const char* target; // the file that must receive the text
    } cases[] = {
        {"beside", "Geschenke.wkx", "data/list.wkx", "data/list.wkx"},
        {"from a subfolder", "links/Geschenke.wkx", "../data/list.wkx", "data/list.wkx"},
        {"a link to a link", "Geschenke.wkx", "links/g.wkx", "data/list.wkx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        fs::create_directory(dir / "data");
        fs::create_directory(dir / "links");
        if (std::string(c.points) == "links/g.wkx")
            fs::create_symlink("../data/list.wkx", dir / "links/g.wkx");
        fs::create_symlink(c.points, dir / c.link);
        for (const char* text : {"erst", "dann"}) { // dangling first, then present
            TFileReplacement replacement((dir / c.link).string());
            Write(replacement, text);
            replacement.Commit();
            EXPECT_TRUE(fs::is_symlink(dir / c.link));
            EXPECT_EQ(fs::read_symlink(dir / c.link), c.points);
            EXPECT_EQ(ReadFileBytes(dir / c.target), text);
        }
    }
}

// A version that nobody has seen replaced is kept: the checked one when asked, and one
// that took the name or changed while the new content was written, always.
TEST(FileReplacement, KeepsTheFileItCheckedAndOneThatTookItsPlaceMeanwhile) {
    TTempDir dir;
    const fs::path file = dir / "Geschenke.wkx";
    WriteFileBytes(file, "geprueft");
    WriteFileBytes(dir / "Geschenke.wkx.bak", "aelter");
    TFileReplacement replacement(file.string());
    Write(replacement, "neu");
    // An editor saves its own version under the name while the replacement runs.
    WriteFileBytes(dir / "editor", "vom Editor");
    fs::rename(dir / "editor", file);
    // The name it was kept under, once, however often it is asked.
    EXPECT_EQ(replacement.KeepFound(), file.string() + ".bak2");
    EXPECT_EQ(replacement.KeepFound(), file.string() + ".bak2");
    replacement.Commit();
    EXPECT_EQ(ReadFileBytes(dir / "Geschenke.wkx.bak"), "aelter");
    EXPECT_EQ(ReadFileBytes(dir / "Geschenke.wkx.bak2"), "geprueft");
    EXPECT_EQ(ReadFileBytes(dir / "Geschenke.wkx.bak3"), "vom Editor");
    EXPECT_EQ(ReadFileBytes(file), "neu");

    // Changed in place meanwhile, or appeared where there was none.
    for (bool present : {true, false}) {
        SCOPED_TRACE(present);
        TTempDir other;
        const fs::path name = other / "g.wkx";
        if (present)
            WriteFileBytes(name, "alt");
        TFileReplacement second(name.string());
        Write(second, "neu");
        WriteFileBytes(name, "dazwischen");
        second.Commit();
        EXPECT_EQ(ReadFileBytes(other / "g.wkx.bak"), "dazwischen");
        EXPECT_EQ(ReadFileBytes(name), "neu");
    }
}

} // namespace tfile_replacement_test
