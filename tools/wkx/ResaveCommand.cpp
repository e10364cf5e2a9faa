// resave: a gift list file applied to the designed list and written back exactly as the
// program writes it at close.
#include "Commands.h"
#include "ToolFiles.h"

#include "components/Form1Tree.h"
#include "persist/file/RecordText.h"
#include "persist/stream/TMemoryStream.h"

int RunResave(const TArguments& arguments) {
    if (arguments.size() > 2)
        throw TUsageError();
    for (const std::string& argument : arguments)
        if (argument.empty() || (argument[0] == '-' && argument != "-"))
            throw TUsageError();
    const std::string inputPath = arguments.size() > 0 ? arguments[0] : "-";
    const std::string outputPath = arguments.size() > 1 ? arguments[1] : "-";

    TMemoryStream input;
    ReadWholeInput(inputPath, input);
    TForm1Tree form;
    LoadRecordFromText(input, form.ListView1); // a file that does not load writes nothing
    TMemoryStream output;
    SaveRecordAsText(form.ListView1, output);
    WriteWholeOutput(outputPath, output.View());
    return kExitSuccess;
}
