/*
 * Checks how wkx handles its standard streams. When standard output cannot be written (/dev/full),
 * every command fails with a stream-write error and exit code 1. When standard input is a terminal
 * and no input file is given, the command prints its usage and exits with 2 rather than waiting
 * for typed input. TTerminal provides that terminal: the slave path it reports is passed to
 * RunWkxWith as the file for standard input.
 */
#include "RunWkx.h"
#include "support/DesignedListText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace standard_streams_test {

namespace {

// A pseudo-terminal whose other end stands for standard input typed by a user.
class TTerminal {
public:
    // Path() stays empty if opening, granting or unlocking the master fails. The test asserts it
    // is non-empty before using it.
    TTerminal() : m_master(posix_openpt(O_RDWR | O_NOCTTY)) {
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0)
            m_path = ptsname(m_master);
    }
    ~TTerminal() {
        if (m_master >= 0)
            close(m_master);
    }
    // Copying is forbidden so that the master descriptor is closed exactly once.
    TTerminal(const TTerminal&) = delete;
    TTerminal& operator=(const TTerminal&) = delete;
    const std::string& Path() const { return m_path; }

private:
    // The master end stays open for the object's whole life, so the slave path remains usable as
    // input.
    int m_master;
    std::string m_path;
};

} // namespace

TEST(StandardStreams, OutputThatCannotBeWrittenFailsForEveryCommand) {
    TTempDir dir;
    const std::string text = (dir / "g.wkx").string();
    const std::string binary = (dir / "g.bin").string();
    WriteFileBytes(text, std::string(kDesignedListText));
    // The binary file is made first so that bin2text has valid input. ASSERT stops the test if
    // this conversion fails.
    ASSERT_EQ(RunWkx({"text2bin", text, binary}).ExitCode, 0);
    // Each case writes its result to standard output: a single file argument, or "-" as the
    // output, means standard output.
    const std::vector<std::vector<std::string>> cases = {
        {"show", text},   {"text2bin", text},    {"bin2text", binary},
        {"resave", text}, {"resave", text, "-"}, {"--help"},
    };
    for (const auto& arguments : cases) {
        // Labels any failure with the command and its first argument.
        SCOPED_TRACE(arguments[0] + " " + (arguments.size() > 1 ? arguments[1] : ""));
        // Standard input is /dev/null and standard output is /dev/full, which rejects every write.
        TWkxRun run = RunWkxWith(arguments, "/dev/null", "/dev/full");
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "wkx: Stream-Write-Fehler.\n");
    }
}

TEST(StandardStreams, ATerminalAsInputShowsTheUsageInsteadOfWaiting) {
    TTerminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    TTempDir dir;
    const std::string out = (dir / "out").string();
    // Each case takes standard input, either because the input argument is left out or because it
    // is given as "-".
    const std::vector<std::vector<std::string>> cases = {
        {"resave"},      {"text2bin"},           {"bin2text"},
        {"resave", "-"}, {"text2bin", "-", out}, {"bin2text", "-", "-"},
        {"show", "-"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments[0] + " " + (arguments.size() > 1 ? arguments[1] : ""));
        TWkxRun run = RunWkxWith(arguments, terminal.Path());
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.Out, "");
        const std::string said = "wkx: die Standardeingabe ist ein Terminal; eine Datei angeben "
                                 "oder umleiten\nAufruf: wkx " +
                                 arguments[0] + " ";
        // Only the start of the message is pinned, up to "wkx <command> ". The rest of the usage
        // text may vary per command.
        EXPECT_EQ(run.Err.substr(0, said.size()), said);
        // The text2bin case names an output file, which must not be created.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // A file as input reads nothing from the terminal.
    WriteFileBytes(dir / "g.wkx", std::string(kDesignedListText));
    // Given a file as input and no output argument, resave writes to standard output. The terminal
    // is never read.
    TWkxRun run = RunWkxWith({"resave", (dir / "g.wkx").string()}, terminal.Path());
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, std::string(kDesignedListText));
}

} // namespace standard_streams_test
