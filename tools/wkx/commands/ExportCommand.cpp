// export: the gifts of a gift list file as CSV, JSON or a workbook for spreadsheets and other
// programs.
#include "commands/Arguments.h"
#include "commands/Commands.h"
#include "commands/ToolFiles.h"

#include "components/Form1Tree.h"
#include "core/GiftExport.h"
#include "core/XlsxExport.h"

namespace {

// The formats, the first the default.
constexpr std::string_view kFormats[] = {"csv", "json", "xlsx"};
constexpr TOption kOptions[] = {
    {.Name = "--format",
     .Value = "FORMAT",
     .Help = "das Format, voreingestellt csv",
     .Choices = kFormats,
     .BadChoice = "unbekanntes Format '%s'"},
    {.Name = "--separator",
     .Value = "C",
     .Help = "Trennzeichen der CSV-Datei (voreingestellt \",\"; \"tab\": Tabulator)",
     .Check = SeparatorArgument},
    kDecimalOption,
};
constexpr std::string_view kFiles[] = {"FILE", "OUT"};
constexpr std::string_view kSeparatorOnlyForCsv = "--separator gilt nur f\xFCr --format csv";

int RunExport(const TParsedArguments& arguments, TConsole& console) {
    const std::string format = arguments.Value("--format").value_or(std::string(kFormats[0]));
    const std::optional<std::string> separator = arguments.Value("--separator");
    if (separator && format != "csv")
        throw TUsageError{std::string(kSeparatorOnlyForCsv)};

    TForm1Tree form;
    const TFileIdentity read = LoadGiftListInput(arguments.File(0), form, console);
    TCommandOutput output(arguments.File(1), console, {read});
    const char decimal = DecimalSeparatorOr(arguments.Value("--decimal"));
    const auto warn = [&](const std::string& warning) { PrintNote(console, warning); };
    if (format == "json")
        output.Write(ExportJson(form.ListView1, decimal, warn));
    else if (format == "xlsx")
        output.Write(ExportXlsx(form.ListView1, decimal, warn));
    else
        output.Write(ExportCsv(form.ListView1, separator ? (*separator)[0] : ',', decimal));
    output.Finish();
    return kExitSuccess;
}

} // namespace

const TCommand kExportCommand = {
    .Name = "export",
    .Options = kOptions,
    .Files = kFiles,
    .Required = 1,
    .Help =
        "Schreibt alle Geschenke mit ihren sechs Texten in der Reihenfolge der Liste nach\n"
        "OUT, in UTF-8. CSV (voreingestellt): nach RFC 4180, Zeilenende CR LF, mit\n"
        "Byte-Order-Mark und einer Kopfzeile mit den Spaltentiteln; --separator \";\" f\xFCr\n"
        "deutsche Tabellenkalkulationen, \"tab\" f\xFCr Tabulatoren. Ein Text, den eine\n"
        "Tabellenkalkulation als Formel lesen w\xFCrde (er beginnt, nach Apostrophen, mit =, +,\n"
        "-, @, Tabulator oder CR), bekommt einen Apostroph vorangestellt; ein Preis, der\n"
        "eine Zahl ist, bleibt ohne. Dann steht in einer siebten Spalte \"Formelschutz\" bei\n"
        "jeder Zeile mit einem solchen Apostroph \"ja\": nur dort entfernt import ihn wieder.\n"
        "JSON: ein Array von Objekten mit geschenk, fuerWen, schonBesorgt (der Text, wie er\n"
        "dasteht), besorgt (true genau f\xFCr \"Ja\"), wo, info, preis und betrag, dem Preis\n"
        "als Zahl, so gelesen wie die Summe ihn liest (null, wenn er keine Zahl ist oder\n"
        "au\xDF"
        "erhalb des Zahlenbereichs von double liegt; das zweite mit einer Warnung). XLSX:\n"
        "eine Arbeitsmappe mit dem Blatt \"Geschenke\" (die sechs Texte als Textzellen, genau\n"
        "wie in der Liste, und \"Betrag\", der Preis als Zahl, leer wie null in JSON) und dem\n"
        "Blatt \"\xDC"
        "bersicht\" (je Person wie summary, Zahlen als Zahlen; eine Summe\n"
        "au\xDF"
        "erhalb von double als Text, mit einer Warnung; scheitert die \xDC"
        "bersicht, steht\n"
        "ihre Meldung im Blatt und als Warnung auf der Standardfehlerausgabe). C ist das\n"
        "Dezimaltrennzeichen, mit dem die Preise gelesen werden (sonst das der\n"
        "Regionaleinstellung).\n",
    .Run = RunExport,
};
