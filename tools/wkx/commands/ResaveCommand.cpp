// resave: a gift list file applied to the designed list and written back exactly as the
// program writes it at close.
#include "commands/Commands.h"
#include "commands/ToolFiles.h"

#include "components/Form1Tree.h"
#include "persist/file/RecordText.h"

namespace {

constexpr std::string_view kFiles[] = {"IN", "OUT"};

int RunResave(const TParsedArguments& arguments, TConsole& console) {
    TForm1Tree form;
    // A file that does not load writes nothing.
    const TFileIdentity read = LoadGiftListInput(arguments.File(0), form, console);
    TCommandOutput output(arguments.File(1), console, {read});
    SaveRecordAsText(form.ListView1, output.Stream());
    output.Finish();
    return kExitSuccess;
}

} // namespace

const TCommand kResaveCommand = {
    .Name = "resave",
    .Options = {},
    .Files = kFiles,
    .Required = 0,
    .Help = "Liest eine Geschenklisten-Datei wie das Programm beim Start und schreibt sie so,\n"
            "wie das Programm sie beim Beenden schreibt.\n",
    .Run = RunResave,
};
