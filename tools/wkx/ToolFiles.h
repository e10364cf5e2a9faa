#pragma once
// Input and output of the wkx commands. A file name "-" stands for standard input or
// output; file names are the system's bytes (UTF-8), messages Windows-1252.
#include "persist/file/TFileReplacement.h"
#include "persist/stream/TMemoryStream.h"
#include "persist/stream/TReadAhead.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Reads the whole file (or standard input) into the stream, from its start. A file that
// cannot be opened raises EFOpenError "Datei %s kann nicht geöffnet werden"; a failing
// read EReadError "Stream-Read-Fehler". Standard input that is a terminal raises
// TUsageError: nobody types a gift list file, and waiting silently would look like a hang.
void ReadWholeInput(std::string_view path, TMemoryStream& into);

// The input of a command as a stream, from its start. A regular file is read as the
// command consumes it, in large pieces, so that it is never held whole in memory; standard
// input and anything else is read whole first, as ReadWholeInput reads it. Failures as
// ReadWholeInput's, a failing read of a file when it happens.
class TCommandInput {
public:
    explicit TCommandInput(std::string_view path);
    ~TCommandInput();
    TStream& Stream() { return m_ahead ? static_cast<TStream&>(*m_ahead) : m_whole; }

private:
    std::unique_ptr<TStream> m_file;
    std::optional<TReadAhead> m_ahead;
    TMemoryStream m_whole;
};

// The output of a command as a stream. A file's new content goes into its replacement as
// the command writes it, and Commit puts it in place (nothing changes when the command
// fails before); for standard output the content is collected and Commit writes it whole.
// Failures as WriteWholeOutput's.
class TCommandOutput {
public:
    explicit TCommandOutput(std::string_view path);
    ~TCommandOutput();
    TStream& Stream();
    void Commit();

private:
    std::optional<TFileReplacement> m_replacement;
    TMemoryStream m_whole;
};

// Writes the bytes to standard output, or replaces the file with them the way the
// program replaces its gift list file, only when everything was written (so input and
// output may be the same file, and a failure leaves the old file as it was). A file that
// cannot be created raises EFCreateError "Datei %s kann nicht erstellt werden"; a failing
// write EWriteError "Stream-Write-Fehler".
void WriteWholeOutput(std::string_view path, std::string_view bytes);

// All bytes to standard output, or EWriteError "Stream-Write-Fehler".
void WriteStandardOutput(std::string_view bytes);
// Closes standard output, where a last write failure can still show; false then.
bool CloseStandardOutput();

// Prints "wkx: " and the message as the error box shows it, in UTF-8, on standard error.
void PrintFailure(std::string_view message);
// Prints the text on standard error as it is.
void PrintError(std::string_view text);

class TForm1Tree;
struct TFileIdentity;

// Reads the gift list file (or standard input) into the designed list as the program does
// at start; its failures are ReadWholeInput's and the load's.
void LoadGiftListInput(std::string_view path, TForm1Tree& form);

// As WriteWholeOutput; when the file that path leads to is the original (the same file on
// disk), that file is first kept as "<file>.bak" (".bak2", ...). True when it was kept.
bool WriteWholeOutputKeeping(std::string_view path, std::string_view bytes,
                             const TFileIdentity& original);
// The file a path names now (not present for "-" or a file that cannot be examined).
TFileIdentity IdentityOfPath(std::string_view path);
