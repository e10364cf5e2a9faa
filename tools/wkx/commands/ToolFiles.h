#pragma once
// Input and output of the wkx commands. A file name "-" stands for the console's input or
// output; file names are the system's bytes (UTF-8), messages Windows-1252.
#include "persist/file/TFileReplacement.h"
#include "persist/stream/TMemoryStream.h"
#include "persist/stream/TReadAhead.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The standard streams of one run: the process's own, or a test's streams in memory.
struct TConsole {
    TStream& Input;
    TStream& Output; // a failing write raises EWriteError "Stream-Write-Fehler"
    TStream& Error;  // failures are ignored: there is nowhere left to report them
    bool InputIsTerminal = false;
    TFileIdentity InputFile{}; // the file that Input reads, when it is one
};

// A stream over a copy of one of the process's standard descriptors (0, 1, 2). Writes
// retry as a file stream's do; a failing read raises EReadError "Stream-Read-Fehler".
std::unique_ptr<TFileStream> OpenStandardStream(int fd);

// The input of a command, opened and read once, so that a named pipe or any other stream
// that cannot be read twice works. A regular file is read as the command consumes it, in
// large pieces, so that it is never held whole in memory (unless Whole is asked for);
// everything else is read whole first. A file that cannot be opened, and a folder, raise
// EFOpenError "Datei %s kann nicht geöffnet werden"; a failing read EReadError
// "Stream-Read-Fehler". Standard input that is a terminal raises TUsageError: nobody types
// a gift list file, and waiting silently would look like a hang.
class TCommandInput {
public:
    enum class TReading { AsConsumed, Whole };
    TCommandInput(std::string_view path, TConsole& console,
                  TReading reading = TReading::AsConsumed);
    ~TCommandInput();
    TCommandInput(const TCommandInput&) = delete;
    TCommandInput& operator=(const TCommandInput&) = delete;

    // The input from its start.
    TStream& Stream() { return m_ahead ? static_cast<TStream&>(*m_ahead) : m_whole; }
    // All its bytes; only when it was read whole.
    std::string_view Bytes() const { return m_whole.View(); }
    // The file read (Present false for anything that is no regular file).
    const TFileIdentity& Identity() const { return m_identity; }

private:
    void ReadWhole(TStream& from);

    std::unique_ptr<TStream> m_file;
    std::optional<TReadAhead> m_ahead;
    TMemoryStream m_whole;
    TFileIdentity m_identity;
};

// The output of a command. A file's new content goes into its replacement as the command
// writes it, and Commit puts it in place the way the program replaces its gift list file
// (nothing changes when the command fails before); for "-" the content is collected and
// Commit writes it whole to the console. When the file is one the command read (the same
// file on disk, also through a link), Commit first keeps it as "<file>.bak" (".bak2", ...).
// A file that cannot be created raises EFCreateError "Datei %s kann nicht erstellt
// werden"; a failing write EWriteError "Stream-Write-Fehler".
class TCommandOutput {
public:
    TCommandOutput(std::string_view path, TConsole& console,
                   std::initializer_list<TFileIdentity> inputs = {});
    ~TCommandOutput();
    TCommandOutput(const TCommandOutput&) = delete;
    TCommandOutput& operator=(const TCommandOutput&) = delete;

    // The stream that receives the new content (it can be sought in).
    TStream& Stream();
    // Writes all the bytes to the stream.
    void Write(std::string_view bytes);
    // Puts the content in place; gives the name of the kept input (UTF-8), if one was kept.
    std::optional<std::string> Commit();
    // Commit, and a note on the console's error stream when an input was kept.
    void Finish();

private:
    TConsole& m_console;
    std::optional<TFileReplacement> m_replacement;
    bool m_keep = false;
    TMemoryStream m_whole;
};

// Reads a gift list file's text into the designed list as the program does at start, or a
// session journal as the list it stands for (JournalInput.h); path: where the stream was
// read from.
class TForm1Tree;
void LoadGiftList(TStream& stream, std::string_view path, TForm1Tree& form, TConsole& console);
// Reads the gift list file or journal (or standard input) as LoadGiftList; its failures are
// TCommandInput's and the load's. Gives the file read.
TFileIdentity LoadGiftListInput(std::string_view path, TForm1Tree& form, TConsole& console);

// Prints "wkx: " and the message as the error box shows it, in UTF-8, on the error stream.
void PrintFailure(TConsole& console, std::string_view message);
// Prints "wkx: " and the text (Windows-1252) in UTF-8 as a line on the error stream.
void PrintNote(TConsole& console, std::string_view text);
// Prints the text on the error stream as it is.
void PrintError(TConsole& console, std::string_view text);
// Writes the text (Windows-1252) in UTF-8 to the console's output.
void PrintOutput(TConsole& console, std::string_view text);

// Closes the process's standard output, where a last write failure can still show; false
// then.
bool CloseStandardOutput();
// The regular file behind a descriptor (Present false for anything else).
TFileIdentity IdentityOfDescriptor(int fd);
