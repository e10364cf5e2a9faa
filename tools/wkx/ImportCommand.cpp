// import: gifts from a spreadsheet's CSV file, written as a gift list file.
#include "Arguments.h"
#include "Commands.h"
#include "ToolFiles.h"

#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "core/GiftImport.h"
#include "persist/file/RecordText.h"

#include <optional>

int RunImport(const TArguments& arguments) {
    std::optional<char> separator;
    std::optional<char> decimal;
    std::optional<std::string> into;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--separator" && !separator && hasValue)
            separator = SeparatorArgument(arguments[++i]);
        else if (argument == "--decimal" && !decimal && hasValue)
            decimal = DecimalArgument(arguments[++i]);
        else if (argument == "--into" && !into && hasValue && IsPathArgument(arguments[i + 1]))
            into = arguments[++i];
        else if (paths.size() < 2 && IsPathArgument(argument))
            paths.push_back(argument);
        else
            throw TUsageError();
    }
    if (paths.size() != 2)
        throw TUsageError();

    // The designed list, or the list of the file the gifts join, loaded as at start; the
    // gifts are appended as they are read, the warnings told as they arise.
    TForm1Tree form;
    if (into)
        LoadGiftListInput(*into, form);
    TCommandInput csv(paths[0]);
    ImportGifts(
        csv.Stream(), {separator, DecimalSeparatorOr(decimal)},
        [&](const TGift& gift) { AppendGift(form.ListView1, gift); },
        [](const std::string& warning) { PrintError("wkx: " + Win1252ToUtf8(warning) + "\n"); });
    TCommandOutput out(paths[1]);
    SaveRecordAsText(form.ListView1, out.Stream());
    out.Commit();
    return kExitSuccess;
}
