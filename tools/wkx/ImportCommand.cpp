// import: gifts from a spreadsheet's CSV file, written as a gift list file.
#include "Arguments.h"
#include "Commands.h"
#include "ToolFiles.h"

#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "core/GiftImport.h"
#include "persist/file/RecordText.h"
#include "persist/stream/TMemoryStream.h"

#include <optional>

int RunImport(const TArguments& arguments) {
    std::optional<char> separator;
    std::optional<std::string> into;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--separator" && !separator && hasValue)
            separator = SeparatorArgument(arguments[++i]);
        else if (argument == "--into" && !into && hasValue && IsPathArgument(arguments[i + 1]))
            into = arguments[++i];
        else if (paths.size() < 2 && IsPathArgument(argument))
            paths.push_back(argument);
        else
            throw TUsageError();
    }
    if (paths.size() != 2)
        throw TUsageError();

    TMemoryStream csv;
    ReadWholeInput(paths[0], csv);
    const std::vector<TGift> gifts = ImportGifts(csv.View(), separator);

    // The designed list, or the list of the file the gifts join, loaded as at start.
    TForm1Tree form;
    if (into)
        LoadGiftListInput(*into, form);
    form.ListView1.ReserveItems(static_cast<int>(gifts.size()));
    for (const TGift& gift : gifts)
        AppendGift(form.ListView1, gift);
    TMemoryStream out;
    SaveRecordAsText(form.ListView1, out);
    WriteWholeOutput(paths[1], out.View());
    return kExitSuccess;
}
