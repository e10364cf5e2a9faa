#include "RunWkx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arguments_test {

namespace {

std::string SynopsisOf(const std::string& name) {
    for (const TCommand* command :
         {&kText2BinCommand, &kBin2TextCommand, &kShowCommand, &kResaveCommand, &kSummaryCommand,
          &kExportCommand, &kImportCommand, &kSalvageCommand})
        if (command->Name == name)
            return Synopsis(*command);
    return "";
}

// Every command's arguments are parsed from its declaration: what is wrong is said in one
// line, then the command's usage follows, and the exit code is 2.
TEST(Arguments, AWrongCallSaysWhatIsWrong) {
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"export", "--format", "xlsx2", "g.wkx"}, "unbekanntes Format 'xlsx2'"},
        {{"export", "--format"}, "--format erwartet csv, json oder xlsx"},
        {{"export", "--format", "json", "--separator", ";", "g.wkx"},
         "--separator gilt nur f\xC3\xBCr --format csv"},
        {{"export", "--separator", "ab", "g.wkx"},
         "--separator erwartet ein Zeichen (nicht \", CR oder LF) oder tab, nicht 'ab'"},
        {{"summary", "--by", "shops", "g.wkx"}, "--by erwartet person oder shop"},
        {{"summary", "g.wkx", "--by"}, "--by erwartet person oder shop"},
        {{"summary", "--open", "--open", "g.wkx"}, "--open ist doppelt angegeben"},
        {{"show", "--decimal", ",,", "g.wkx"}, "--decimal erwartet ein Zeichen, nicht ',,'"},
        {{"show", "--decimal", "\xE2\x82\xAC\xE2\x82\xAC", "g.wkx"},
         "--decimal erwartet ein Zeichen, nicht '\xE2\x82\xAC\xE2\x82\xAC'"},
        {{"show", "g.wkx", "--decimal"}, "--decimal erwartet einen Wert"},
        {{"show"}, "FILE fehlt"},
        {{"show", "a.wkx", "b.wkx"},
         "\xC3\xBC"
         "berz\xC3\xA4hliges Argument 'b.wkx'"},
        {{"show", "--f\xC3\xBCr", "g.wkx"}, "unbekannte Option '--f\xC3\xBCr'"},
        {{"bin2text", "-x"}, "unbekannte Option '-x'"},
        {{"text2bin", "a", "b", "c"},
         "\xC3\xBC"
         "berz\xC3\xA4hliges Argument 'c'"},
        {{"import", "--into", "-x", "a.csv", "b.wkx"}, "--into erwartet eine Datei, nicht '-x'"},
        {{"import", "a.csv"}, "OUT fehlt"},
        {{"import", "--into", "-", "-", "b.wkx"},
         "CSV und --into k\xC3\xB6nnen nicht beide die Standardeingabe sein"},
        {{"salvage", "in.wkx"}, "OUT fehlt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const TWkxRun run = RunWkx(c.arguments);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.Out, "");
        // Only that command's usage, with the way to its help.
        EXPECT_EQ(run.Err, "wkx: " + c.line + "\nAufruf: wkx " + SynopsisOf(c.arguments[0]) +
                               "\n        wkx " + c.arguments[0] + " --help\n");
    }
}

// The usage is derived from the same declaration the arguments are parsed with.
TEST(Arguments, TheUsageAndTheHelpComeFromTheDeclarations) {
    struct {
        const TCommand& command;
        std::string synopsis;
    } cases[] = {
        {kText2BinCommand, "text2bin [IN [OUT]]"},
        {kShowCommand, "show [--decimal C] FILE"},
        {kSummaryCommand, "summary [--decimal C] [--by person|shop] [--open] FILE"},
        {kExportCommand,
         "export [--format csv|json|xlsx] [--separator C] [--decimal C] FILE [OUT]"},
        {kImportCommand, "import [--separator C] [--decimal C] [--into FILE] CSV OUT"},
        {kSalvageCommand, "salvage IN OUT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Synopsis(c.command), c.synopsis);
        // Every option has its line in the command's help.
        const TWkxRun help = RunWkx({std::string(c.command.Name), "--help"});
        for (const TOption& option : c.command.Options)
            EXPECT_NE(help.Out.find("      " + OptionUsage(option) + "  "), std::string::npos)
                << OptionUsage(option);
    }

    // Parsed as declared: values as the checks give them, files in order, "-" for those
    // left out.
    const std::vector<std::string> arguments = {"--separator", "tab", "a.wkx", "--decimal", ","};
    const TParsedArguments parsed = ParseArguments(kExportCommand, arguments);
    EXPECT_EQ(parsed.Value("--separator"), "\t");
    EXPECT_EQ(parsed.Value("--decimal"), ",");
    EXPECT_FALSE(parsed.Has("--format"));
    EXPECT_EQ(parsed.File(0), "a.wkx");
    EXPECT_EQ(parsed.File(1), "-");
}

TEST(Arguments, VersionAndHelp) {
    TWkxRun run = RunWkx({"--version"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "wkx " WK_VERSION "\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(RunWkx({"--version", "x"}).ExitCode, 2);
}

} // namespace

} // namespace arguments_test
