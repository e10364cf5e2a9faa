// wkx: converts and inspects gift list files from the command line.
#include "Commands.h"
#include "ToolFiles.h"

#include "base/Failures.h"
#include "base/Messages.h"
#include "base/Win1252.h"

#include <new>
#include <string>
#include <string_view>

namespace {

// Texts in Windows-1252, like every text of the program; printed as UTF-8.
struct TCommand {
    std::string_view Name;
    std::string_view Synopsis;
    std::string_view Help;
    int (*Run)(const TArguments& arguments);
};

constexpr TCommand kCommands[] = {
    {"text2bin", "text2bin [IN [OUT]]",
     "Wandelt Komponententext, den Inhalt einer Geschenklisten-Datei, in einen\n"
     "Komponenten-Stream um.\n",
     RunText2Bin},
    {"bin2text", "bin2text [IN [OUT]]",
     "Wandelt einen Komponenten-Stream in Komponententext um, so wie das Programm\n"
     "die Geschenklisten-Datei schreibt.\n",
     RunBin2Text},
    {"show", "show [--decimal C] FILE",
     "Zeigt die Geschenke einer Geschenklisten-Datei, eines je Zeile (Texte durch\n"
     "Tabulatoren getrennt), und als letzte Zeile die Summe, wie das Programm sie nach\n"
     "dem Start zeigt. C ist das Dezimaltrennzeichen (sonst das der Regionaleinstellung).\n"
     "Scheitern Laden oder Summe, zeigt es trotzdem die Liste und die Summe.\n",
     RunShow},
    {"resave", "resave [IN [OUT]]",
     "Liest eine Geschenklisten-Datei wie das Programm beim Start und schreibt sie so,\n"
     "wie das Programm sie beim Beenden schreibt.\n",
     RunResave},
};

constexpr std::string_view kNotes =
    "IN und OUT sind Dateien; fehlen sie oder steht \"-\", gelten die Standardeingabe\n"
    "und die Standardausgabe (ist die Standardeingabe ein Terminal, zeigt wkx die\n"
    "Kurzhilfe). Die ganze Eingabe wird gelesen, bevor etwas geschrieben\n"
    "wird, und OUT wird erst ersetzt, wenn alles gelungen ist: IN und OUT d\xFCrfen\n"
    "dieselbe Datei sein.\n"
    "\n"
    "Bei einem Fehler steht eine Zeile \"wkx: \" mit der Meldung des Programms auf der\n"
    "Standardfehlerausgabe, es wird nichts geschrieben, und der Exit-Code ist 1. Ein\n"
    "falscher Aufruf zeigt die Kurzhilfe und endet mit dem Exit-Code 2.\n";

void PrintUsage() {
    std::string text;
    for (const TCommand& command : kCommands)
        text +=
            (text.empty() ? "Aufruf: wkx " : "        wkx ") + std::string(command.Synopsis) + "\n";
    text += "        wkx --help\n";
    PrintError(Win1252ToUtf8(text));
}

void PrintHelp() {
    std::string text = "wkx - Werkzeug f\xFCr Geschenklisten-Dateien\n\nAufruf:\n";
    for (const TCommand& command : kCommands) {
        text += "  wkx " + std::string(command.Synopsis) + "\n";
        std::string_view help = command.Help;
        while (!help.empty()) {
            std::string_view::size_type end = help.find('\n') + 1;
            text += "      " + std::string(help.substr(0, end));
            help.remove_prefix(end);
        }
    }
    text += "  wkx --help\n      Zeigt diese Hilfe.\n\n";
    text += kNotes;
    WriteStandardOutput(Win1252ToUtf8(text));
}

const TCommand* FindCommand(std::string_view name) {
    for (const TCommand& command : kCommands)
        if (command.Name == name)
            return &command;
    return nullptr;
}

// Runs the command line; failures are printed here, each as one line.
int Run(const TArguments& arguments) {
    try {
        for (const std::string& argument : arguments) {
            if (argument == "--help") {
                PrintHelp();
                return kExitSuccess;
            }
        }
        const TCommand* command = arguments.empty() ? nullptr : FindCommand(arguments[0]);
        if (command == nullptr)
            throw TUsageError();
        return command->Run(TArguments(arguments.begin() + 1, arguments.end()));
    } catch (const TUsageError&) {
        PrintUsage();
        return kExitUsage;
    } catch (const Exception& e) {
        PrintFailure(e.Message());
    } catch (const std::bad_alloc&) {
        PrintFailure(Msg::OutOfMemory);
    } catch (const std::exception& e) {
        PrintFailure(e.what());
    }
    return kExitFailure;
}

} // namespace

int main(int argc, char** argv) {
    const int code = Run(TArguments(argv + 1, argv + argc));
    // Output that only failed on its way to the disk is a failure too.
    if (!CloseStandardOutput() && code == kExitSuccess) {
        PrintFailure(Msg::WriteError);
        return kExitFailure;
    }
    return code;
}
