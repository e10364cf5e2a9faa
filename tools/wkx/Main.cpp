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
    {"summary", "summary [--decimal C] [--by person|shop] [--open] FILE",
     "Zeigt je Person (mit --by shop je Laden) eine Zeile: die Zahl der Geschenke, der\n"
     "besorgten und der offenen, die Summe aller Preise und die der offenen, durch\n"
     "Tabulatoren getrennt; die letzte Zeile \"=\" gilt f\xFCr alle zusammen. Gruppen\n"
     "gelten ohne Leerzeichen am Rand und ohne Unterschied von Gro\xDF- und\n"
     "Kleinschreibung als gleich (\"\xC4\" wie \"\xE4\"); sie stehen in der Reihenfolge der\n"
     "Liste und so geschrieben wie bei ihrem ersten Geschenk, eine leere als \"(ohne)\".\n"
     "--open l\xE4sst die besorgten Geschenke weg. Die Preise werden gelesen und summiert\n"
     "wie die Summe im Fenster; ein unlesbarer Preis ist ein Fehler. C ist das\n"
     "Dezimaltrennzeichen (sonst das der Regionaleinstellung).\n",
     RunSummary},
    {"export", "export [--format csv|json|xlsx] [--separator C] [--decimal C] FILE [OUT]",
     "Schreibt alle Geschenke mit ihren sechs Texten in der Reihenfolge der Liste nach\n"
     "OUT, in UTF-8. CSV (voreingestellt): nach RFC 4180, Zeilenende CR LF, mit\n"
     "Byte-Order-Mark und einer Kopfzeile mit den Spaltentiteln; --separator \";\" f\xFCr\n"
     "deutsche Tabellenkalkulationen, \"tab\" f\xFCr Tabulatoren. Ein Text, den eine\n"
     "Tabellenkalkulation als Formel lesen w\xFC"
     "rde (er beginnt, nach Apostrophen, mit =, +,\n"
     "-, @, Tabulator oder CR), bekommt einen Apostroph vorangestellt, den import wieder\n"
     "entfernt; ein Preis, der eine Zahl ist, bleibt ohne. JSON: ein Array von\n"
     "Objekten mit geschenk, fuerWen, besorgt, wo, info, preis und betrag, dem Preis\n"
     "als Zahl, so gelesen wie die Summe ihn liest (null, wenn er keine Zahl ist). XLSX:\n"
     "eine Arbeitsmappe mit dem Blatt \"Geschenke\" (die sechs Texte als Textzellen,\n"
     "genau wie in der Liste, und \"Betrag\", der Preis als Zahl) und dem Blatt\n"
     "\"\xDC"
     "bersicht\" (je Person wie summary, Zahlen als Zahlen). C ist das\n"
     "Dezimaltrennzeichen, mit dem die Preise gelesen werden (sonst das der\n"
     "Regionaleinstellung).\n",
     RunExport},
    {"import", "import [--separator C] [--decimal C] [--into FILE] CSV OUT",
     "Liest Geschenke aus einer CSV-Datei mit Kopfzeile (Trennzeichen \",\", \";\" oder\n"
     "Tabulator, aus der Kopfzeile erkannt; jedes Feld in UTF-8, und wenn es kein UTF-8\n"
     "ist, in Windows-1252) und schreibt sie als Geschenklisten-Datei nach OUT, so wie\n"
     "das Programm sie schreibt; mit --into FILE an die Liste dieser Datei angeh\xE4ngt.\n"
     "Spalten werden an ihrem Titel erkannt (Gro\xDF- und Kleinschreibung gleich): die\n"
     "sechs Spaltentitel, auch Gift, Item, Name; For, Recipient, Person; Bought,\n"
     "Purchased, Gekauft, Besorgt; Shop, Store, Where, Laden; Note, Notes, Notiz,\n"
     "Bemerkung; Price. \"Betrag\" gilt als Preis nur ohne Spalte Preis. Fehlende\n"
     "Spalten bleiben leer. \"Schon besorgt\" wird \"Ja\" f\xFCr ja, wahr, true, yes, y,\n"
     "x und 1, \"Nein\" f\xFCr nein, falsch, false, no, n, 0 und ein leeres Feld. Ein\n"
     "Apostroph, den export vor einen formelartigen Text gesetzt hat, wird entfernt;\n"
     "leere Zeilen werden \xFC"
     "bersprungen. Eine Warnung auf der Standardfehlerausgabe\n"
     "nennt jede Spalte und jedes \xFC"
     "bersch\xFCssige Feld, die nicht \xFC"
     "bernommen werden,\n"
     "einen anderen Wert f\xFCr \"Schon besorgt\" (er bleibt, wie er ist) und jedes\n"
     "Geschenk, das das Programm so nicht annimmt: ohne Geschenk oder F\xFCr wen, oder mit\n"
     "einem Preis, der keine Zahl ist (mit dem Dezimaltrennzeichen C gelesen, sonst dem\n"
     "der Regionaleinstellung).\n"
     "Ein Text, den Windows-1252 nicht darstellen kann oder der l\xE4nger als 255\n"
     "Zeichen ist, und eine fehlerhafte CSV-Datei sind Fehler mit der Zeilennummer\n"
     "(die Zeile, in der das Feld beginnt).\n",
     RunImport},
    {"salvage", "salvage IN OUT",
     "Rettet aus einer besch\xE4"
     "digten oder abgeschnittenen Geschenklisten-Datei jedes\n"
     "vollst\xE4ndige Geschenk und, wenn sie ganz gelesen wurden, die Spalten, und\n"
     "schreibt eine Datei, die das Programm l\xE4"
     "dt. Auf der Standardfehlerausgabe steht,\n"
     "wie viele Geschenke gerettet wurden und was wo verloren ist. Eine Datei ohne\n"
     "Fehler wird wie mit resave geschrieben. Ist OUT die Datei IN, bleibt die\n"
     "besch\xE4"
     "digte Datei als Sicherungskopie (.bak) erhalten. Ist gar nichts lesbar,\n"
     "wird nichts geschrieben (Exit-Code 1).\n",
     RunSalvage},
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
    text += "        wkx [BEFEHL] --help\n";
    PrintError(Win1252ToUtf8(text));
}

// A command's synopsis and its help, indented.
std::string CommandHelp(const TCommand& command) {
    std::string text = "  wkx " + std::string(command.Synopsis) + "\n";
    std::string_view help = command.Help;
    while (!help.empty()) {
        std::string_view::size_type end = help.find('\n') + 1;
        text += "      " + std::string(help.substr(0, end));
        help.remove_prefix(end);
    }
    return text;
}

void PrintHelp() {
    std::string text = "wkx - Werkzeug f\xFCr Geschenklisten-Dateien\n\nAufruf:\n";
    for (const TCommand& command : kCommands)
        text += CommandHelp(command);
    text += "  wkx --help\n      Zeigt diese Hilfe.\n";
    text += "  wkx --version\n      Zeigt die Version.\n";
    text += "  wkx BEFEHL --help\n      Zeigt die Hilfe zu einem Befehl.\n\n";
    text += kNotes;
    WriteStandardOutput(Win1252ToUtf8(text));
}

void PrintCommandHelp(const TCommand& command) {
    WriteStandardOutput(
        Win1252ToUtf8("Aufruf:\n" + CommandHelp(command) + "\n" + std::string(kNotes)));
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
        if (arguments.size() == 1 && arguments[0] == "--version") {
            WriteStandardOutput("wkx " WK_VERSION "\n");
            return kExitSuccess;
        }
        const TCommand* command = arguments.empty() ? nullptr : FindCommand(arguments[0]);
        for (const std::string& argument : arguments) {
            if (argument == "--help") {
                // After a command its own help, else the whole help.
                if (command)
                    PrintCommandHelp(*command);
                else
                    PrintHelp();
                return kExitSuccess;
            }
        }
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
