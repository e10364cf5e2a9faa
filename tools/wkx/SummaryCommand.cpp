// summary: the gifts of a gift list file grouped by person or by shop, with counts and
// sums as the total computes them.
#include "Arguments.h"
#include "Commands.h"
#include "ToolFiles.h"

#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "core/GiftSummary.h"

#include <optional>

int RunSummary(const TArguments& arguments) {
    std::optional<char> decimal;
    std::optional<TSummaryKey> key;
    bool openOnly = false;
    std::optional<std::string> path;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--decimal" && !decimal && hasValue)
            decimal = DecimalArgument(arguments[++i]);
        else if (argument == "--by" && !key && hasValue && arguments[i + 1] == "person")
            key = TSummaryKey::Person, ++i;
        else if (argument == "--by" && !key && hasValue && arguments[i + 1] == "shop")
            key = TSummaryKey::Shop, ++i;
        else if (argument == "--open" && !openOnly)
            openOnly = true;
        else if (!path && IsPathArgument(argument))
            path = argument;
        else
            throw TUsageError();
    }
    if (!path)
        throw TUsageError();
    const char separator = DecimalSeparatorOr(decimal);

    TForm1Tree form;
    LoadGiftListInput(*path, form);
    const TSummaryKey by = key.value_or(TSummaryKey::Person);
    const TSummary summary = SummarizeGifts(form.ListView1, by, openOnly, separator);
    WriteStandardOutput(Win1252ToUtf8(SummaryText(summary, by, separator)));
    return kExitSuccess;
}
