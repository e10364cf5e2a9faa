#include "GiftListFiles.h"
#include "RunWkx.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace command_files_test {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCsv = "Geschenk,F\xC3\xBCr wen,Preis\r\nBuch,Anna,\"12.50\"\r\n";

// A command whose output goes over one of its inputs. IN stands for the file in the
// arguments; it holds `input` before.
struct TOverInput {
    std::vector<std::string> arguments;
    std::string input;
};

std::vector<TOverInput> OverInputCases() {
    const std::string list = GiftListFile(kWorkedExample);
    return {
        {{"text2bin", "IN", "IN"}, list},
        {{"resave", "IN", "IN"}, list},
        {{"export", "IN", "IN"}, list},
        {{"export", "--format", "json", "--decimal", ",", "IN", "IN"}, list},
        {{"import", "--into", "IN", "CSV", "IN"}, list},
        {{"import", "IN", "IN"}, kCsv},
    };
}

std::vector<std::string> WithPaths(std::vector<std::string> arguments, const fs::path& in,
                                   const fs::path& csv) {
    for (std::string& argument : arguments)
        argument = argument == "IN" ? in.string() : argument == "CSV" ? csv.string() : argument;
    return arguments;
}

// Output over its own input: the input is kept by the backup rule first and the command
// says so; the file then holds what the command writes anywhere else.
TEST(CommandFiles, OutputOverItsOwnInputKeepsTheInputFirst) {
    for (const TOverInput& c : OverInputCases()) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        TTempDir dir;
        const fs::path in = dir / "L.wkx";
        WriteFileBytes(in, c.input);
        WriteFileBytes(dir / "g.csv", kCsv);
        // What the command writes to another file.
        std::vector<std::string> elsewhere = WithPaths(c.arguments, in, dir / "g.csv");
        elsewhere.back() = (dir / "other").string();
        const TWkxRun reference = RunWkx(elsewhere);
        ASSERT_EQ(reference.ExitCode, 0) << reference.Err;
        EXPECT_EQ(reference.Err, "");

        const TWkxRun run = RunWkx(WithPaths(c.arguments, in, dir / "g.csv"));
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Err, "wkx: Die Eingabedatei bleibt als Sicherungskopie " + in.string() +
                               ".bak erhalten\n");
        EXPECT_EQ(ReadFileBytes(dir / "L.wkx.bak"), c.input);
        EXPECT_EQ(ReadFileBytes(in), ReadFileBytes(dir / "other"));
    }

    // Standard input that is the file, end to end: the same rule.
    TTempDir dir;
    const std::string list = GiftListFile(kWorkedExample);
    WriteFileBytes(dir / "L.wkx", list);
    const TWkxRun run =
        RunWkxWith({"resave", "-", (dir / "L.wkx").string()}, (dir / "L.wkx").string());
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "wkx: Die Eingabedatei bleibt als Sicherungskopie " +
                           (dir / "L.wkx").string() + ".bak erhalten\n");
    EXPECT_EQ(ReadFileBytes(dir / "L.wkx.bak"), list);
}

// Writes the bytes into a named pipe as soon as a reader opens it; gives up after ten
// seconds without one.
void WriteIntoPipe(const fs::path& pipe, const std::string& bytes) {
    int fd = -1;
    for (int tick = 0; fd < 0 && tick < 1000; ++tick) {
        fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0)
        return;
    ::fcntl(fd, F_SETFL, 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    ::close(fd);
}

// Every command reads a named pipe once, as the program it runs: nothing hangs and
// nothing of the writer's data is lost.
TEST(CommandFiles, ANamedPipeAsInputWorksForEveryCommand) {
    std::signal(SIGPIPE, SIG_IGN); // a reader that goes away must not end the test
    const std::string list = GiftListFile(kWorkedExample);
    // A list of a few megabytes: more than a pipe holds at once.
    std::vector<TGift> many;
    for (int i = 0; i < 40000; ++i)
        many.push_back({"Geschenk " + std::to_string(i), "Anna", "Nein", "", "", "1"});
    const std::string large = GiftListFile(many);
    const std::string binary = RunWkx({"text2bin"}, list).Out;
    const struct {
        std::vector<std::string> arguments;
        std::string input;
    } cases[] = {
        {{"show", "--decimal", ",", "IN"}, list},
        {{"show", "--decimal", ",", "IN"}, large},
        {{"summary", "--decimal", ",", "IN"}, list},
        {{"resave", "IN"}, large},
        {{"export", "IN"}, list},
        {{"text2bin", "IN"}, list},
        {{"bin2text", "IN"}, binary},
        {{"import", "IN", "-"}, kCsv},
        {{"import", "--into", "IN", "CSV", "-"}, list},
        {{"salvage", "IN", "-"}, list.substr(0, list.size() - 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        TTempDir dir;
        WriteFileBytes(dir / "file", c.input);
        WriteFileBytes(dir / "g.csv", kCsv);
        const TWkxRun expected = RunWkx(WithPaths(c.arguments, dir / "file", dir / "g.csv"));

        ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
        std::thread writer(WriteIntoPipe, dir / "pipe", c.input);
        const TWkxRun run =
            RunWkxWith(WithPaths(c.arguments, dir / "pipe", dir / "g.csv"), "/dev/null");
        writer.join();
        EXPECT_EQ(run.ExitCode, expected.ExitCode);
        EXPECT_EQ(run.Out.size(), expected.Out.size());
        EXPECT_TRUE(run.Out == expected.Out);
        EXPECT_EQ(run.Err, expected.Err);
    }
}

} // namespace

} // namespace command_files_test
