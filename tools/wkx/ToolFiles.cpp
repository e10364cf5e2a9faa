/*
 * Moves the commands' bytes between files, standard input or output, and streams. TCommandInput
 * streams a regular file through a read-ahead and hands anything else to ReadWholeInput. Output
 * goes through TCommandOutput or WriteWholeOutput: a file is written into a TFileReplacement that
 * only takes its place on Commit, while bytes for standard output are collected first. Failures
 * become the program's open, read and write exceptions, or TUsageError when standard input is a
 * terminal. IdentityOfPath and WriteWholeOutputKeeping compare device and inode to tell when the
 * output file is the input file, and keep that file as a backup.
 */
#include "ToolFiles.h"
#include "Commands.h"

#include "base/FormatMessage.h"
#include "base/SystemCalls.h"
#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "persist/file/RecordText.h"
#include "persist/file/TFileReplacement.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsStandard(std::string_view path) {
    return path == "-";
}

// Writes all bytes to the descriptor; false on a failure.
bool WriteAll(int fd, std::string_view bytes) {
    // A write may take fewer bytes than asked, so the rest is retried: with 100 bytes and a first
    // write of 60, the loop writes the remaining 40. A result of 0 counts as a failure so that the
    // loop cannot spin forever.
    while (!bytes.empty()) {
        ssize_t put = Sys::Write(fd, bytes.data(), bytes.size());
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// A file read as it is consumed; a failing read raises "Stream-Read-Fehler", as reading it
// whole does.
class TInputFile : public TFileStream {
public:
    using TFileStream::TFileStream;

    // A result of 0 is the end of the file and is passed on as such; only a negative result
    // raises.
    std::int64_t Read(void* buffer, std::int64_t count) override {
        const ssize_t got = Sys::Read(Handle(), buffer, static_cast<std::size_t>(count));
        if (got < 0)
            RaiseReadError();
        return got;
    }
};

} // namespace

TCommandInput::TCommandInput(std::string_view path) {
    // "-" skips the streamed path, because standard input is always read whole.
    if (!IsStandard(path)) {
        const int fd = Sys::Open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        // Only a regular file is streamed. A pipe, a device, a failed fstat or a failed open all
        // fall through to ReadWholeInput, which opens the path again and reports any open failure
        // itself.
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            m_file = std::make_unique<TInputFile>(fd);
            // m_ahead reads from m_file, and m_file is declared before m_ahead, so it is destroyed
            // after the read-ahead that uses it.
            m_ahead.emplace(*m_file);
            return;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ReadWholeInput(path, m_whole);
}

TCommandInput::~TCommandInput() = default;

TCommandOutput::TCommandOutput(std::string_view path) {
    if (!IsStandard(path))
        m_replacement.emplace(std::string(path));
}

TCommandOutput::~TCommandOutput() = default;

TStream& TCommandOutput::Stream() {
    return m_replacement ? m_replacement->Output() : m_whole;
}

void TCommandOutput::Commit() {
    if (m_replacement)
        m_replacement->Commit();
    else
        WriteStandardOutput(m_whole.View());
}

void ReadWholeInput(std::string_view path, TMemoryStream& into) {
    int fd = STDIN_FILENO;
    if (!IsStandard(path)) {
        fd = Sys::Open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        // A directory can be opened read-only, so it is closed here and reported like a file that
        // cannot be opened.
        if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0)
            RaiseOpenError(path);
    } else if (::isatty(STDIN_FILENO)) {
        throw TUsageError();
    }
    // The stream is cleared so that it holds only this input, even when it is reused.
    into.Clear();
    char buffer[65536];
    bool failed = false;
    for (;;) {
        // Reads 64 KiB at a time until the end (0) or a failure (negative). On a failure the
        // descriptor is still closed before the read error is raised.
        ssize_t got = Sys::Read(fd, buffer, sizeof buffer);
        if (got < 0)
            failed = true;
        if (got <= 0)
            break;
        // If storing the bytes throws, for example when memory runs out, the opened file is closed
        // first and the exception passes on unchanged.
        try {
            into.WriteBuffer(buffer, got);
        } catch (...) {
            if (fd != STDIN_FILENO)
                ::close(fd);
            throw;
        }
    }
    if (fd != STDIN_FILENO)
        ::close(fd);
    if (failed)
        RaiseReadError();
    // The position is rewound so that the loader reads from the first byte.
    into.SetPosition(0);
}

void WriteWholeOutput(std::string_view path, std::string_view bytes) {
    if (IsStandard(path)) {
        WriteStandardOutput(bytes);
        return;
    }
    // If WriteBuffer throws, Commit is never reached, so the old file is not replaced.
    TFileReplacement replacement{std::string(path)};
    replacement.Output().WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    replacement.Commit();
}

void WriteStandardOutput(std::string_view bytes) {
    if (!WriteAll(STDOUT_FILENO, bytes))
        RaiseWriteError();
}

bool CloseStandardOutput() {
    // Closed already (nothing was written to it) is no failure; on Linux an interrupted
    // close has released the descriptor all the same.
    return ::close(STDOUT_FILENO) == 0 || errno == EBADF || errno == EINTR;
}

void PrintFailure(std::string_view message) {
    // The message is formatted as the error box shows it and converted from Windows-1252 to UTF-8.
    PrintError("wkx: " + Win1252ToUtf8(ErrorBoxText(message)) + "\n");
}

void PrintError(std::string_view text) {
    // A failed write to standard error is ignored, since there is nowhere left to report it.
    WriteAll(STDERR_FILENO, text);
}

void LoadGiftListInput(std::string_view path, TForm1Tree& form) {
    TCommandInput input(path);
    // The stream belongs to input, so the load has to finish while input is still alive.
    LoadRecordFromText(input.Stream(), form.ListView1);
}

bool WriteWholeOutputKeeping(std::string_view path, std::string_view bytes,
                             const TFileIdentity& original) {
    // Without an original to compare with, such as "-" or a path that could not be examined, this
    // is a plain write and nothing is kept.
    if (IsStandard(path) || !original.Present) {
        WriteWholeOutput(path, bytes);
        return false;
    }
    TFileReplacement replacement{std::string(path)};
    // Found is whatever the path leads to now. A matching device and inode means the output is the
    // input file, so that file is kept before Commit puts the new content in place.
    const TFileIdentity& found = replacement.Found();
    const bool same =
        found.Present && found.Device == original.Device && found.Inode == original.Inode;
    if (same)
        replacement.KeepFound();
    replacement.Output().WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    replacement.Commit();
    return same;
}

TFileIdentity IdentityOfPath(std::string_view path) {
    struct stat info {};
    // stat follows symbolic links, so a link to the input file counts as the same file.
    if (IsStandard(path) || ::stat(std::string(path).c_str(), &info) != 0)
        return {};
    return TFileIdentity::Of(info);
}
