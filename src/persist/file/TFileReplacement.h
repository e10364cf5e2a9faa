#pragma once
// Replacing a file whole: the one way the program writes the gift list file and wkx
// writes its output files. The new content goes to a temporary file "<file>.tmp-XXXXXX"
// beside the file, held with an exclusive flock while it is written; only when it is
// complete and on disk does a rename put it in place, so a failure at any step leaves the
// old file as it was. A symbolic link is followed to the file it names, which is replaced
// (or created, for a dangling link); the link stays a link.
#include "persist/file/SideFiles.h"
#include "persist/stream/TFileStream.h"

#include <ctime>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// One version of a file: the same inode with the same size and modification time.
struct TFileIdentity {
    bool Present = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};

    static TFileIdentity Of(const struct stat& info);
    friend bool operator==(const TFileIdentity& a, const TFileIdentity& b);
};

// Starts writing a range of a file's bytes to the disk without waiting for it. Best effort.
void StartWriteback(int fd, std::int64_t offset, std::int64_t length);

// The file that writing to path replaces: the target of a symbolic link (a relative link
// is resolved against the link's folder), else path itself.
std::string ReplacementTarget(const std::string& path);

// One replacement, from the temporary file's creation to the rename. Unless committed,
// the temporary file is removed when the replacement ends.
class TFileReplacement {
public:
    // Checks and holds the file now at path (after the link is followed): it must be a
    // regular file that can be opened for reading and writing and that no running copy
    // holds locked. Removes every "<file>.tmp-*" beside it that no running copy holds,
    // then creates the temporary file with the old file's permissions (else 0666 less
    // the umask). EFCreateError "Datei %s kann nicht erstellt werden" with path when any
    // of this fails.
    explicit TFileReplacement(const std::string& path);
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // The file found at the target when the replacement began (absent: Present false).
    const TFileIdentity& Found() const { return m_found; }
    // The stream that receives the new content.
    TStream& Output() { return *m_output; }

    // Keeps the found file as "<file>.bak", or ".bak2", ".bak3", ... when that name is
    // taken: a hard link to it, or a copy where the file system has none. Gives the name
    // it kept the file under (empty when no file was found). EFCreateError when no copy
    // can be made.
    std::string KeepFound();
    // Puts the new content in place: flushes it to disk, renames it over the old file and
    // flushes the folder. A file that is no longer the one found (it changed, or another
    // took the name, while the new content was written) is kept first, as KeepFound
    // keeps. EWriteError "Stream-Write-Fehler" when the content cannot be written,
    // EFCreateError when keeping or the rename fails. Gives the new file's identity.
    TFileIdentity Commit();
    // The paths of the files kept so far (by KeepFound, or by Commit).
    const std::vector<std::string>& Kept() const { return m_kept; }

private:
    std::string m_path;   // as given, for messages
    std::string m_target; // the file that is replaced
    TFileIdentity m_found;
    int m_oldFd = -1;                      // the old file, held locked until the end
    THeldFile m_temp;                      // the temporary file, held locked
    std::unique_ptr<TFileStream> m_output; // a second descriptor of the temporary file
    bool m_committed = false;

    std::string m_foundKept; // the name the found file was kept under
    std::vector<std::string> m_kept;

    [[noreturn]] void RaiseCreate() const;
    std::string KeepFile(int fd);
    void Release();
};
