// resave: a gift list file applied to the designed list and written back exactly as the
// program writes it at close.
#include "Commands.h"
#include "ToolFiles.h"

#include "components/Form1Tree.h"
#include "persist/file/RecordText.h"

int RunResave(const TArguments& arguments) {
    if (arguments.size() > 2)
        throw TUsageError();
    for (const std::string& argument : arguments)
        if (argument.empty() || (argument[0] == '-' && argument != "-"))
            throw TUsageError();
    const std::string inputPath = arguments.size() > 0 ? arguments[0] : "-";
    const std::string outputPath = arguments.size() > 1 ? arguments[1] : "-";

    TForm1Tree form;
    {
        TCommandInput input(inputPath);
        LoadRecordFromText(input.Stream(), form.ListView1); // a file that does not load writes nothing
    }
    TCommandOutput output(outputPath);
    SaveRecordAsText(form.ListView1, output.Stream());
    output.Commit();
    return kExitSuccess;
}
