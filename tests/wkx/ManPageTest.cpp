#include "docs/ManPage.h"
#include "commands/Arguments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#ifndef WK_SOURCE_DIR
#error "WK_SOURCE_DIR is the source tree, given by the build"
#endif

namespace man_page_test {
namespace {

// Two small commands: an option with choices, one both share, optional files that nest.
constexpr std::string_view kKinds[] = {"a", "b"};
constexpr TOption kPackOptions[] = {
    {.Name = "--kind", .Value = "K", .Help = "die Art", .Choices = kKinds},
    kDecimalOption,
};
constexpr TOption kUnpackOptions[] = {
    kDecimalOption,
    {.Name = "--loud", .Value = "", .Help = "laut *sehr*"},
};
constexpr std::string_view kPackFiles[] = {"FILE", "OUT"};
constexpr std::string_view kUnpackFiles[] = {"IN", "OUT"};
int RunNothing(const TParsedArguments&, TConsole&) {
    return 0;
}
const TCommand kPack = {.Name = "pack",
                        .Options = kPackOptions,
                        .Files = kPackFiles,
                        .Required = 1,
                        .Help = "Packt.\nGanz.\n",
                        .Run = RunNothing};
const TCommand kUnpack = {.Name = "unpack",
                          .Options = kUnpackOptions,
                          .Files = kUnpackFiles,
                          .Required = 0,
                          .Help = "Packt aus, f\xFCr alle.\n",
                          .Run = RunNothing};
const TCommand* const kCommands[] = {&kPack, &kUnpack};

std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(WK_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The marks are filled from the declarations; what the page does not describe comes from
// the help, in the order the page describes commands, and is noted.
TEST(ManPage, FillsTheMarksFromTheDeclarations) {
    const TManPage page = FillManPage("t(1)\n"
                                      "; value FILE DATEI\n"
                                      "# SYNOPSIS\n"
                                      "; synopsis\n"
                                      "\n"
                                      "# COMMANDS\n"
                                      "; command unpack\n"
                                      "\tUnpacks.\n"
                                      "; more commands\n"
                                      "# OPTIONS\n"
                                      "; option --decimal\n"
                                      "\tThe separator.\n"
                                      "; more options\n"
                                      "*--help*\n",
                                      kCommands);
    EXPECT_EQ(page.Text, "t(1)\n"
                         "# SYNOPSIS\n"
                         "*wkx unpack* [*--decimal* _C_] [*--loud*] [_IN_ [_OUT_]]\n"
                         "\n"
                         "*wkx pack* [*--kind* *a*|*b*] [*--decimal* _C_] _DATEI_ [_OUT_]\n"
                         "\n"
                         "# COMMANDS\n"
                         "*unpack* [*--decimal* _C_] [*--loud*] [_IN_ [_OUT_]]\n"
                         "\tUnpacks.\n"
                         "*pack* [*--kind* *a*|*b*] [*--decimal* _C_] _DATEI_ [_OUT_]\n"
                         "\tPackt.\n"
                         "\tGanz.\n"
                         "\n"
                         "# OPTIONS\n"
                         "*--decimal* _C_ (*unpack*, *pack*)\n"
                         "\tThe separator.\n"
                         "*--loud* (*unpack*)\n"
                         "\tlaut \\*sehr\\*\n"
                         "\n"
                         "*--kind* *a*|*b* (*pack*)\n"
                         "\tdie Art\n"
                         "\n"
                         "*--help*\n");
    EXPECT_EQ(page.Notes, (std::vector<std::string>{"Befehl pack: Text aus der Hilfe von wkx",
                                                    "Option --loud: Text aus der Hilfe von wkx",
                                                    "Option --kind: Text aus der Hilfe von wkx"}));
}

// A page that names what wkx does not have, or lacks a mark, is refused, so the build stops
// rather than install a page that has drifted.
TEST(ManPage, RefusesMarksThatDoNotFit) {
    const std::string complete = "; synopsis\n; more commands\n; more options\n";
    const struct {
        std::string page;
        std::string message;
    } cases[] = {
        {complete + "; command gone\n",
         "Die Seite beschreibt den Befehl 'gone', den wkx nicht hat"},
        {complete + "; command pack\n; command pack\n", "Die Seite beschreibt 'pack' zweimal"},
        {complete + "; option --gone\n",
         "Die Seite beschreibt die Option '--gone', die kein Befehl von wkx hat"},
        {complete + "; option --loud\n; option --loud\n", "Die Seite beschreibt '--loud' zweimal"},
        {"; more commands\n; more options\n", "Die Seite hat '; synopsis' nicht"},
        {complete + "; more options\n", "Die Seite hat '; more options' mehr als einmal"},
        {complete + "; value FILE\n", "'; value FILE' nennt nur den Namen, nicht seinen Text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        try {
            FillManPage(c.page, kCommands);
            ADD_FAILURE() << "accepted";
        } catch (const TManPageError& e) {
            EXPECT_EQ(e.Message, c.message);
        }
    }
}

// wkx's own pages, in both languages, fit its commands, and every command's synopsis and
// heading show each option it takes (import's --decimal was once left out by hand).
TEST(ManPage, WkxPagesShowEveryOptionOfEveryCommand) {
    for (const std::string path : {"desktop/man/wkx.1.scd", "desktop/man/wkx.de.1.scd"}) {
        SCOPED_TRACE(path);
        const std::string source = ReadSource(path);
        ASSERT_FALSE(source.empty());
        const TManPage page = FillManPage(source, AllCommands());
        for (const char* mark : {"\n; synopsis", "\n; command ", "\n; more ", "\n; option "})
            EXPECT_EQ(page.Text.find(mark), std::string::npos) << mark << " is left";
        // Its synopsis and its heading, each a line of its own.
        for (const TCommand* command : AllCommands())
            for (const std::string& start : {"\n*wkx " + std::string(command->Name) + "* ",
                                             "\n*" + std::string(command->Name) + "* "}) {
                const std::size_t at = page.Text.find(start);
                ASSERT_NE(at, std::string::npos) << start;
                const std::string line =
                    page.Text.substr(at + 1, page.Text.find('\n', at + 1) - at - 1);
                for (const TOption& option : command->Options)
                    EXPECT_NE(line.find("[*" + std::string(option.Name) + "*"), std::string::npos)
                        << line << " lacks " << option.Name;
            }
    }
}

} // namespace
} // namespace man_page_test
