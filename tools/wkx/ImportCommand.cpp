// import: gifts from a spreadsheet's CSV file, written as a gift list file.
#include "Arguments.h"
#include "Commands.h"
#include "ToolFiles.h"

#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "core/GiftImport.h"
#include "persist/file/RecordText.h"

namespace {

constexpr TOption kOptions[] = {
    {.Name = "--separator",
     .Value = "C",
     .Help = "Trennzeichen (sonst aus der Kopfzeile erkannt; \"tab\": Tabulator)",
     .Check = SeparatorArgument},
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

    const TCommandInput csv(arguments.File(0), console, TCommandInput::TReading::Whole);
    const std::vector<TGift> gifts =
        ImportGifts(csv.Bytes(), separator ? std::optional<char>((*separator)[0]) : std::nullopt);

    // The designed list, or the list of the file the gifts join, loaded as at start.
    TForm1Tree form;
    TFileIdentity list;
    if (into)
        list = LoadGiftListInput(*into, form, console);
    form.ListView1.ReserveItems(static_cast<int>(gifts.size()));
    for (const TGift& gift : gifts)
        AppendGift(form.ListView1, gift);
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
        "Liest Geschenke aus einer CSV-Datei mit Kopfzeile (UTF-8 mit oder ohne\n"
        "Byte-Order-Mark, sonst Windows-1252; Trennzeichen \",\", \";\" oder Tabulator, aus der\n"
        "Kopfzeile erkannt) und schreibt sie als Geschenklisten-Datei nach OUT, so wie das\n"
        "Programm sie schreibt; mit --into FILE an die Liste dieser Datei angeh\xE4ngt.\n"
        "Spalten werden an ihrem Titel erkannt: die sechs Spaltentitel, auch Name oder\n"
        "Gift, Person, Gekauft, Laden, Notiz (Gro\xDF- und Kleinschreibung gleich); andere\n"
        "Spalten z\xE4hlen nicht, fehlende bleiben leer. \"Schon besorgt\" wird \"Ja\" f\xFCr\n"
        "ja, true, 1 und x, \"Nein\" f\xFCr nein, false, 0 und ein leeres Feld. Ein Text,\n"
        "den Windows-1252 nicht darstellen kann oder der l\xE4nger als 255 Zeichen ist, und\n"
        "eine fehlerhafte CSV-Datei sind Fehler mit der Zeilennummer (die Zeile, in der\n"
        "das Feld beginnt).\n",
    .Run = RunImport,
};
