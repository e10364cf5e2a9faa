#include "commands/ToolFiles.h"
#include "commands/Commands.h"
#include "commands/JournalInput.h"

#include "base/FormatMessage.h"
#include "base/SystemCalls.h"
#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "persist/file/RecordText.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::string_view kInputKept = "Die Eingabedatei bleibt als Sicherungskopie %s erhalten";
constexpr std::string_view kTerminalInput =
    "die Standardeingabe ist ein Terminal; eine Datei angeben oder umleiten";

// Bytes read at a time from an input that is read whole.
constexpr std::int64_t kReadPiece = 65536;

bool IsStandard(std::string_view path) {
    return path == "-";
}

} // namespace

std::unique_ptr<TFileStream> OpenStandardStream(int fd) {
    return std::make_unique<TFileStream>(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

TCommandInput::TCommandInput(std::string_view path, TConsole& console, TReading reading) {
    if (IsStandard(path)) {
        if (console.InputIsTerminal)
            throw TUsageError{std::string(kTerminalInput)};
        m_identity = console.InputFile;
        ReadWhole(console.Input);
        return;
    }
    // Opened once: a named pipe opened a second time would wait for a second writer.
    const int fd = Sys::Open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        RaiseOpenError(path);
    auto file = std::make_unique<TFileStream>(fd);
    struct stat info {};
    if (Sys::Fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))
        RaiseOpenError(path);
    if (S_ISREG(info.st_mode))
        m_identity = TFileIdentity::Of(info);
    if (S_ISREG(info.st_mode) && reading == TReading::AsConsumed) {
        m_file = std::move(file);
        m_ahead.emplace(*m_file);
        return;
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        m_whole.Reserve(info.st_size + kReadPiece);
    ReadWhole(*file);
}

TCommandInput::~TCommandInput() = default;

void TCommandInput::ReadWhole(TStream& from) {
    m_whole.Clear();
    for (;;) {
        const std::int64_t at = m_whole.Size();
        const std::int64_t got = from.Read(m_whole.Extend(kReadPiece), kReadPiece);
        m_whole.SetSize(at + got);
        if (got <= 0)
            break;
    }
    m_whole.SetPosition(0);
}

TCommandOutput::TCommandOutput(std::string_view path, TConsole& console,
                               std::initializer_list<TFileIdentity> inputs)
    : m_console(console) {
    if (IsStandard(path))
        return;
    m_replacement.emplace(std::string(path));
    const TFileIdentity& found = m_replacement->Found();
    for (const TFileIdentity& input : inputs)
        m_keep = m_keep || (found.Present && input.Present && found.Device == input.Device &&
                            found.Inode == input.Inode);
}

TCommandOutput::~TCommandOutput() = default;

TStream& TCommandOutput::Stream() {
    return m_replacement ? m_replacement->Output() : m_whole;
}

void TCommandOutput::Write(std::string_view bytes) {
    Stream().WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

std::optional<std::string> TCommandOutput::Commit() {
    if (!m_replacement) {
        const std::string_view bytes = m_whole.View();
        m_console.Output.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        return std::nullopt;
    }
    // The input is kept before anything replaces it.
    std::optional<std::string> kept;
    if (m_keep)
        kept = m_replacement->KeepFound();
    m_replacement->Commit();
    return kept;
}

void TCommandOutput::Finish() {
    if (const std::optional<std::string> kept = Commit())
        PrintNote(m_console, FormatMessage(kInputKept, Utf8ToWin1252(*kept)));
}

void LoadGiftList(TStream& stream, std::string_view path, TForm1Tree& form, TConsole& console) {
    if (IsJournalInput(stream))
        LoadJournalInput(stream, path, form, console);
    else
        LoadRecordFromText(stream, form.ListView1);
}

TFileIdentity LoadGiftListInput(std::string_view path, TForm1Tree& form, TConsole& console) {
    TCommandInput input(path, console);
    LoadGiftList(input.Stream(), path, form, console);
    return input.Identity();
}

void PrintFailure(TConsole& console, std::string_view message) {
    PrintError(console, "wkx: " + Win1252ToUtf8(ErrorBoxText(message)) + "\n");
}

void PrintNote(TConsole& console, std::string_view text) {
    PrintError(console, "wkx: " + Win1252ToUtf8(text) + "\n");
}

void PrintError(TConsole& console, std::string_view text) {
    console.Error.Write(text.data(), static_cast<std::int64_t>(text.size()));
}

void PrintOutput(TConsole& console, std::string_view text) {
    const std::string utf8 = Win1252ToUtf8(text);
    console.Output.WriteBuffer(utf8.data(), static_cast<std::int64_t>(utf8.size()));
}

bool CloseStandardOutput() {
    // Closed already (nothing was written to it) is no failure; on Linux an interrupted
    // close has released the descriptor all the same.
    return ::close(STDOUT_FILENO) == 0 || errno == EBADF || errno == EINTR;
}

TFileIdentity IdentityOfDescriptor(int fd) {
    struct stat info {};
    if (Sys::Fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return TFileIdentity::Of(info);
}
