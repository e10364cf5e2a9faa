// The command line of wkx: which command runs, its usage, the help; every failure printed
// as one line.
#include "commands/Commands.h"
#include "commands/ToolFiles.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "base/Win1252.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#ifndef WK_VERSION
#error "WK_VERSION is the project's version, given by the build"
#endif

namespace {

// This order is the order of the usage lines and of the help. FindCommand returns the first
// command whose name matches.
constexpr const TCommand* kCommands[] = {
    &kText2BinCommand, &kBin2TextCommand, &kShowCommand,    &kResaveCommand, &kSummaryCommand,
    &kExportCommand,   &kImportCommand,   &kSalvageCommand, &kDiffCommand,   &kMergeCommand,
};

constexpr std::string_view kUnknownCommand = "unbekannter Befehl '%s'";
constexpr std::string_view kNoCommand = "Befehl fehlt";

// Texts in Windows-1252, like every text of the program; printed as UTF-8.
constexpr std::string_view kNotes =
    "IN und OUT sind Dateien; fehlen sie oder steht \"-\", gelten die Standardeingabe\n"
    "und die Standardausgabe (ist die Standardeingabe ein Terminal, zeigt wkx die\n"
    "Kurzhilfe). Jede Eingabe wird einmal gelesen, auch eine benannte Pipe, und OUT\n"
    "wird erst ersetzt, wenn alles gelungen ist. Ist OUT eine der Eingabedateien,\n"
    "bleibt diese zuerst als Sicherungskopie (.bak, sonst .bak2, ...) erhalten, und\n"
    "wkx sagt es auf der Standardfehlerausgabe.\n"
    "\n"
    "Bei einem Fehler steht eine Zeile \"wkx: \" mit der Meldung des Programms auf der\n"
    "Standardfehlerausgabe, es wird nichts geschrieben, und der Exit-Code ist 1. Ein\n"
    "falscher Aufruf zeigt, was falsch ist, und die Kurzhilfe und endet mit dem\n"
    "Exit-Code 2.\n";

// Every command's synopsis, or one command's.
std::string UsageText(const TCommand* only) {
    std::string text;
    for (const TCommand* command : kCommands)
        if (only == nullptr || only == command)
            text += (text.empty() ? "Aufruf: wkx " : "        wkx ") + Synopsis(*command) + "\n";
    // Usage for a single command ends with that command's --help line; the full usage ends with
    // the general --help and --version lines.
    text += only ? "        wkx " + std::string(only->Name) + " --help\n"
                 : "        wkx [BEFEHL] --help\n        wkx --version\n";
    return text;
}

// A command's synopsis, its help and its options, indented.
std::string CommandHelp(const TCommand& command) {
    std::string text = "  wkx " + Synopsis(command) + "\n";
    std::string_view help = command.Help;
    // Each line of Help keeps its own line break and is indented by six spaces.
    while (!help.empty()) {
        const std::string_view::size_type end = help.find('\n') + 1;
        text += "      " + std::string(help.substr(0, end));
        help.remove_prefix(end);
    }
    for (const TOption& option : command.Options) {
        std::string name = OptionUsage(option);
        // Pads the option column to 18 characters, with at least two spaces: "--decimal C" (11
        // characters) is padded to 18, while a 20-character usage gets 22.
        name.resize(std::max<std::size_t>(name.size() + 2, 18), ' ');
        text += "      " + name + std::string(option.Help) + "\n";
    }
    return text;
}

std::string HelpText() {
    std::string text = "wkx - Werkzeug f\xFCr Geschenklisten-Dateien\n\nAufruf:\n";
    for (const TCommand* command : kCommands)
        text += CommandHelp(*command);
    text += "  wkx --help\n      Zeigt diese Hilfe.\n";
    text += "  wkx BEFEHL --help\n      Zeigt die Hilfe zu einem Befehl.\n";
    text += "  wkx --version\n      Zeigt die Version.\n\n";
    text += kNotes;
    return text;
}

// Names are compared exactly, including case.
const TCommand* FindCommand(std::string_view name) {
    for (const TCommand* command : kCommands)
        if (command->Name == name)
            return command;
    return nullptr;
}

} // namespace

std::span<const TCommand* const> AllCommands() { return kCommands; }

int RunCommandLine(std::span<const std::string> arguments, TConsole& console) {
    // The command is looked up before the try block so that a usage error can show just that
    // command's usage.
    const TCommand* command = arguments.empty() ? nullptr : FindCommand(arguments[0]);
    try {
        // --help anywhere: after a command its own help, else the whole help.
        if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()) {
            PrintOutput(console,
                        command ? "Aufruf:\n" + CommandHelp(*command) + "\n" + std::string(kNotes)
                                : HelpText());
            return kExitSuccess;
        }
        // --version is only accepted as the single argument.
        if (arguments.size() == 1 && arguments[0] == "--version") {
            PrintOutput(console, "wkx " WK_VERSION "\n");
            return kExitSuccess;
        }
        if (command == nullptr)
            throw TUsageError{arguments.empty()
                                  ? std::string(kNoCommand)
                                  : FormatMessage(kUnknownCommand, Utf8ToWin1252(arguments[0]))};
        // The command name is dropped, and the command receives only the rest.
        return command->Run(ParseArguments(*command, arguments.subspan(1)), console);
    } catch (const TUsageError& e) {
        PrintNote(console, e.Message);
        PrintError(console, Win1252ToUtf8(UsageText(command)));
        return kExitUsage;
    } catch (const Exception& e) {
        PrintFailure(console, e.Message());
    } catch (const std::bad_alloc&) {
        // Running out of memory gets the program's own message instead of what().
        PrintFailure(console, Msg::OutOfMemory);
    } catch (const std::exception& e) {
        PrintFailure(console, e.what());
    }
    // Every failure other than a usage error ends here with kExitFailure.
    return kExitFailure;
}
