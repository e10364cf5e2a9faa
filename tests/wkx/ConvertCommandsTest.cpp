#include "RunWkx.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace convert_commands_test {

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// The list of the renderer's worked example: two columns and a 40-byte data block.
std::string ExampleText() {
    std::string block;
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 40; ++i) {
        if (i == 32)
            block += "\r\n    ";
        block += digits[i >> 4];
        block += digits[i & 15];
    }
    return "object ListView1: TListView\r\n  Left = 8\r\n  Top = 40\r\n  Width = 564\r\n"
           "  Height = 209\r\n  Columns = <\r\n    item\r\n      Caption = 'Geschenk'\r\n"
           "      Width = 130\r\n    end\r\n    item\r\n      Caption = 'F\xFCr wen'\r\n"
           "      Width = 90\r\n    end>\r\n  Items.Data = {\r\n    " +
           block + "}\r\n  RowSelect = True\r\n  TabOrder = 0\r\n  ViewStyle = vsReport\r\nend\r\n";
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ConvertCommand, ConvertsBackAndForthWithoutADifference) {
    TTempDir dir;
    const std::string text = ExampleText();
    WriteFileBytes(dir / "list.txt", text);

    // The program itself, as a user runs it.
    TWkxRun toBinary = RunWkxProgram({"text2bin", dir / "list.txt", dir / "list.bin"});
    EXPECT_EQ(toBinary.ExitCode, 0);
    EXPECT_EQ(toBinary.Out + toBinary.Err, "");
    const std::string binary = ReadFileBytes(dir / "list.bin");
    EXPECT_EQ(binary.substr(0, 14), "TPF0\x09TListView");

    TWkxRun toText = RunWkxProgram({"bin2text", dir / "list.bin"});
    EXPECT_EQ(toText.ExitCode, 0);
    EXPECT_EQ(toText.Out, text);
    EXPECT_EQ(toText.Err, "");

    // Standard input and output: by default and as "-".
    EXPECT_EQ(RunWkxProgram({"text2bin", "-", "-"}, text).Out, binary);
    EXPECT_EQ(RunWkx({"text2bin"}, text).Out, binary);
    EXPECT_EQ(RunWkx({"bin2text", "-"}, binary).Out, text);
    TWkxRun toFile = RunWkx({"bin2text", "-", dir / "again.txt"}, binary);
    EXPECT_EQ(toFile.Out, "");
    EXPECT_EQ(ReadFileBytes(dir / "again.txt"), text);
}

TEST(ConvertCommand, InputAndOutputMayBeTheSameFile) {
    TTempDir dir;
    const fs::path file = dir / "Geschenke.wkx";
    WriteFileBytes(file, ExampleText());
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(file, dir / "link.wkx");

    TWkxRun run = RunWkx({"text2bin", file, file});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "wkx: Die Eingabedatei bleibt als Sicherungskopie " + file.string() +
                           ".bak erhalten\n");
    EXPECT_EQ(ReadFileBytes(file).substr(0, 4), "TPF0");
    EXPECT_EQ(ReadFileBytes(dir / "Geschenke.wkx.bak"), ExampleText());
    // Through a link the file it points to is replaced, and the link stays; the next
    // backup takes the next free name.
    run = RunWkx({"bin2text", dir / "link.wkx", dir / "link.wkx"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "wkx: Die Eingabedatei bleibt als Sicherungskopie " + file.string() +
                           ".bak2 erhalten\n");
    EXPECT_TRUE(fs::is_symlink(dir / "link.wkx"));
    EXPECT_EQ(ReadFileBytes(file), ExampleText());
    EXPECT_EQ(ReadFileBytes(dir / "Geschenke.wkx.bak2").substr(0, 4), "TPF0");
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderEntries(dir.Path()),
              (std::vector<std::string>{"Geschenke.wkx", "Geschenke.wkx.bak", "Geschenke.wkx.bak2",
                                        "link.wkx"}));
}

TEST(ConvertCommand, OutputReplacesFilesAsTheProgramDoes) {
    TTempDir dir;
    WriteFileBytes(dir / "in.txt", ExampleText());
    fs::create_directory(dir / "data");
    // A dangling link: the file it names is created, and the link stays.
    fs::create_symlink("data/list.bin", dir / "out.bin");
    // What a killed run left beside the file goes; what a running one holds would stay.
    WriteFileBytes(dir / "data" / "list.bin.tmp-Ab12Cd", "halb");
    TWkxRun run = RunWkx({"text2bin", dir / "in.txt", dir / "out.bin"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(fs::is_symlink(dir / "out.bin"));
    EXPECT_EQ(ReadFileBytes(dir / "data" / "list.bin").substr(0, 4), "TPF0");
    EXPECT_EQ(FolderEntries(dir / "data"), (std::vector<std::string>{"list.bin"}));

    // Not a regular file: refused, and left as it is.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const char* name : {"pipe", "data"}) {
        run = RunWkx({"text2bin", dir / "in.txt", dir / name});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err,
                  "wkx: Datei " + (dir / name).string() + " kann nicht erstellt werden.\n");
    }
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
}

TEST(ConvertCommand, FailureWritesNothingAndReportsOneLine) {
    TTempDir dir;
    const std::string binary = RunWkx({"text2bin"}, ExampleText()).Out;
    struct TCase {
        std::string command;
        std::string input;
        std::string line;
    } cases[] = {
        {"text2bin", "object A: TB\r\n  P = 1\r\n  Q = )\r\nend\r\n",
         "wkx: Ung\xC3\xBCltiger Wert der Eigenschaft in Zeile 3.\n"},
        {"text2bin", "object A: TB\r\n  P = 1.2.3\r\nend\r\n",
         "wkx: '1.2.3' ist kein g\xC3\xBCltiger Gleitkommawert.\n"},
        {"bin2text", binary.substr(0, binary.size() - 1), "wkx: Stream-Read-Fehler.\n"},
        {"bin2text", "TPF1" + binary.substr(4), "wkx: Ung\xC3\xBCltiges Stream-Format.\n"},
        {"bin2text", "", "wkx: Stream-Read-Fehler.\n"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(dir / "in", c.input);
        WriteFileBytes(dir / "out", "old");
        TWkxRun toFile = RunWkx({c.command, dir / "in", dir / "out"});
        EXPECT_EQ(toFile.ExitCode, 1) << c.line;
        EXPECT_EQ(toFile.Err, c.line);
        EXPECT_EQ(toFile.Out, "");
        EXPECT_EQ(ReadFileBytes(dir / "out"), "old") << c.line;
        EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"in", "out"}));

        TWkxRun toStandard = RunWkx({c.command}, c.input);
        EXPECT_EQ(toStandard.ExitCode, 1);
        EXPECT_EQ(toStandard.Out, "") << c.line;
        EXPECT_EQ(toStandard.Err, c.line);
    }
}

TEST(ConvertCommand, FilesThatCannotBeOpenedOrCreated) {
    TTempDir dir;
    const std::string missing = (dir / "fehlt.wkx").string();
    TWkxRun run = RunWkx({"bin2text", missing});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "wkx: Datei " + missing +
                           " kann nicht ge\xC3\xB6"
                           "ffnet werden.\n");
    run = RunWkx({"text2bin", dir.Path()});
    EXPECT_EQ(run.Err, "wkx: Datei " + dir.Path().string() +
                           " kann nicht ge\xC3\xB6"
                           "ffnet werden.\n");

    const std::string unreachable = (dir / "kein Ordner" / "out.bin").string();
    WriteFileBytes(dir / "in.txt", ExampleText());
    run = RunWkx({"text2bin", dir / "in.txt", unreachable});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "wkx: Datei " + unreachable + " kann nicht erstellt werden.\n");
}

TEST(ConvertCommand, WrongUsageSaysWhatIsWrong) {
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{}, "wkx: Befehl fehlt\n"},
        {{"frobnicate"}, "wkx: unbekannter Befehl 'frobnicate'\n"},
        {{"TEXT2BIN"}, "wkx: unbekannter Befehl 'TEXT2BIN'\n"},
    };
    for (const auto& c : cases) {
        TWkxRun run = RunWkx(c.arguments);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.Out, "");
        ASSERT_EQ(run.Err.substr(0, c.line.size()), c.line);
        // Then every command's usage.
        EXPECT_EQ(run.Err.substr(c.line.size(), 21), "Aufruf: wkx text2bin ");
        EXPECT_NE(run.Err.find("wkx bin2text [IN [OUT]]"), std::string::npos);
    }
}

TEST(ConvertCommand, HelpExplainsEveryCommand) {
    TWkxRun run = RunWkx({"--help"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    for (std::string part :
         {"wkx text2bin [IN [OUT]]\n", "wkx bin2text [IN [OUT]]\n", "wkx show [--decimal C] FILE\n",
          "wkx resave [IN [OUT]]\n", "wkx summary [--decimal C] [--by person|shop] [--open] FILE\n",
          "wkx export [--format csv|json|xlsx] [--separator C] [--decimal C] FILE [OUT]\n",
          "wkx import [--separator C] [--decimal C] [--into FILE] CSV OUT\n",
          "wkx salvage IN OUT\n", "wkx --help\n", "wkx BEFEHL --help\n",
          "Werkzeug f\xC3\xBCr Geschenklisten-Dateien"})
        EXPECT_NE(run.Out.find(part), std::string::npos) << part;
    EXPECT_EQ(RunWkx({"frobnicate", "--help"}).Out, run.Out);

    // After a command, that command's help alone.
    for (std::string command : {"bin2text", "summary", "export", "import", "salvage"}) {
        const TWkxRun one = RunWkx({command, "x", "--help"});
        EXPECT_EQ(one.ExitCode, 0);
        EXPECT_EQ(one.Out.substr(0, 14 + command.size()), "Aufruf:\n  wkx " + command) << one.Out;
        EXPECT_EQ(one.Out.find("wkx text2bin"), std::string::npos) << command;
        EXPECT_NE(run.Out.find(one.Out.substr(8, one.Out.find("\n\n") - 7)), std::string::npos)
            << command; // the same text as in the whole help
    }
}

} // namespace convert_commands_test
