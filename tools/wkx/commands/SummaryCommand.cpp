// summary: the gifts of a gift list file grouped by person or by shop, with counts and
// sums as the total computes them.
#include "commands/Arguments.h"
#include "commands/Commands.h"
#include "commands/ToolFiles.h"

#include "components/Form1Tree.h"
#include "core/GiftSummary.h"

namespace {

constexpr std::string_view kKeys[] = {"person", "shop"};
constexpr TOption kOptions[] = {
    kDecimalOption,
    {.Name = "--by",
     .Value = "KEY",
     .Help = "je Person (voreingestellt) oder je Laden",
     .Choices = kKeys},
    {.Name = "--open", .Value = "", .Help = "nur die Geschenke, die noch nicht besorgt sind"},
};
constexpr std::string_view kFiles[] = {"FILE"};

int RunSummary(const TParsedArguments& arguments, TConsole& console) {
    const char separator = DecimalSeparatorOr(arguments.Value("--decimal"));
    const TSummaryKey by =
        arguments.Value("--by") == "shop" ? TSummaryKey::Shop : TSummaryKey::Person;
    TForm1Tree form;
    LoadGiftListInput(arguments.File(0), form, console);
    const TSummary summary = SummarizeGifts(form.ListView1, by, arguments.Has("--open"), separator);
    PrintOutput(console, SummaryText(summary, by, separator));
    return kExitSuccess;
}

} // namespace

const TCommand kSummaryCommand = {
    .Name = "summary",
    .Options = kOptions,
    .Files = kFiles,
    .Required = 1,
    .Help = "Zeigt je Person (mit --by shop je Laden) eine Zeile: die Zahl der Geschenke, der\n"
            "besorgten und der offenen, die Summe aller Preise und die der offenen, durch\n"
            "Tabulatoren getrennt; die letzte Zeile \"=\" gilt f\xFCr alle zusammen. Gruppen\n"
            "gelten ohne Leerzeichen am Rand und ohne Unterschied von Gro\xDF- und\n"
            "Kleinschreibung als gleich, nach Unicode (\"\xC4\" wie \"\xE4\", \"\xDF\" wie "
            "\"SS\"); sie stehen in\n"
            "der Reihenfolge der Liste und so geschrieben wie bei ihrem ersten Geschenk. Eine\n"
            "leere Gruppe hei\xDFt \"(ohne)\", oder \"((ohne))\" und so fort, wenn eine Gruppe so "
            "hei\xDFt.\n"
            "Die Preise werden gelesen und summiert wie die Summe im Fenster; ein unlesbarer\n"
            "Preis ist ein Fehler, der das Geschenk mit Nummer und Namen nennt.\n",
    .Run = RunSummary,
};
