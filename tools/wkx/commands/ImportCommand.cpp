// import: gifts from a spreadsheet's CSV file, written as a gift list file.
#include "commands/Arguments.h"
#include "commands/Commands.h"
#include "commands/ToolFiles.h"

#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "core/GiftImport.h"
#include "persist/file/RecordText.h"

namespace {

constexpr TOption kOptions[] = {
    {.Name = "--separator",
     .Value = "C",
     .Help = "Trennzeichen (sonst aus sep=C oder der Kopfzeile; \"tab\": Tabulator)",
     .Check = SeparatorArgument},
    kDecimalOption,
    {.Name = "--into",
     .Value = "FILE",
     .Help = "die Geschenke an die Liste dieser Datei anh\xE4ngen",
     .Check = FileArgument},
};
constexpr std::string_view kFiles[] = {"CSV", "OUT"};

int RunImport(const TParsedArguments& arguments, TConsole& console) {
    const std::optional<std::string> separator = arguments.Value("--separator");
    const std::optional<std::string> into = arguments.Value("--into");
    if (into && *into == "-" && arguments.File(0) == "-")
        throw TUsageError{"CSV und --into k\xF6nnen nicht beide die Standardeingabe sein"};

    // The designed list, or the list of the file the gifts join, loaded as at start; the
    // gifts are appended as they are read, the warnings told as they arise.
    TForm1Tree form;
    TFileIdentity list;
    if (into)
        list = LoadGiftListInput(*into, form, console);
    TCommandInput csv(arguments.File(0), console);
    const TImportOptions options{separator ? std::optional<char>((*separator)[0]) : std::nullopt,
                                 DecimalSeparatorOr(arguments.Value("--decimal"))};
    ImportGifts(
        csv.Stream(), options, [&](const TGift& gift) { AppendGift(form.ListView1, gift); },
        [&](const std::string& warning) { PrintNote(console, warning); });
    TCommandOutput output(arguments.File(1), console, {csv.Identity(), list});
    SaveRecordAsText(form.ListView1, output.Stream());
    output.Finish();
    return kExitSuccess;
}

} // namespace

const TCommand kImportCommand = {
    .Name = "import",
    .Options = kOptions,
    .Files = kFiles,
    .Required = 2,
    .Help =
        "Liest Geschenke aus einer CSV-Datei mit Kopfzeile und schreibt sie als\n"
        "Geschenklisten-Datei nach OUT, so wie das Programm sie schreibt; mit --into FILE an\n"
        "die Liste dieser Datei angeh\xE4ngt. Die Datei ist UTF-8 (jedes Feld f\xFCr sich; ein "
        "Feld,\n"
        "das kein UTF-8 ist, gilt als Windows-1252) oder, mit Byte-Order-Mark, UTF-16 (LE oder\n"
        "BE). Das Trennzeichen gibt --separator an, sonst eine erste Zeile \"sep=C\", sonst wird\n"
        "\",\", \";\" oder Tabulator aus der Kopfzeile erkannt.\n"
        "Spalten werden an ihrem Titel erkannt (Gro\xDF- und Kleinschreibung gleich): die\n"
        "sechs Spaltentitel, auch Gift, Item, Name; For, Recipient, Person; Bought,\n"
        "Purchased, Gekauft, Besorgt; Shop, Store, Where, Laden; Note, Notes, Notiz,\n"
        "Bemerkung; Price. \"Betrag\" gilt als Preis, wenn es keine Spalte Preis gibt; neben\n"
        "ihr gilt er, wo der Preis leer ist, und ein anderer Betrag als der Preis ist eine\n"
        "Warnung. Fehlende Spalten bleiben leer. \"Schon besorgt\" wird \"Ja\" f\xFCr ja, wahr,\n"
        "true, yes, y, x und 1, \"Nein\" f\xFCr nein, falsch, false, no, n, 0 und ein leeres "
        "Feld.\n"
        "Apostrophe bleiben stehen; nur in einer Zeile, die export in der Spalte\n"
        "\"Formelschutz\" mit \"ja\" markiert hat, wird der eine Apostroph entfernt, den export\n"
        "vor einen formelartigen Text gesetzt hat. Leere Zeilen werden \xFC"
        "bersprungen.\n"
        "Eine Warnung auf der Standardfehlerausgabe nennt jede Spalte und jedes\n"
        "\xFC"
        "bersch\xFCssige Feld, die nicht \xFC"
        "bernommen werden, einen anderen Wert f\xFCr \"Schon\n"
        "besorgt\" (er bleibt, wie er ist), einen Betrag, der vom Preis abweicht, und jedes\n"
        "Geschenk, das das Programm so nicht annimmt: ohne Geschenk oder F\xFCr wen, oder mit\n"
        "einem Preis, der keine Zahl ist (mit dem Dezimaltrennzeichen C gelesen, sonst dem\n"
        "der Regionaleinstellung).\n"
        "Ein Text, den Windows-1252 nicht darstellen kann oder der l\xE4nger als 255 Zeichen\n"
        "ist, eine fehlerhafte CSV-Datei und eine erste Zeile, die statt Titeln Daten\n"
        "enth\xE4lt (eine Zahl, ja oder nein unter einem unbekannten Titel), sind Fehler mit\n"
        "der Zeilennummer (die Zeile, in der das Feld beginnt).\n",
    .Run = RunImport,
};
