// show: the gifts of a gift list file and their total, as the program shows them after
// start-up.
#include "Arguments.h"
#include "Commands.h"
#include "ToolFiles.h"

#include "base/Failures.h"
#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "core/EscapedText.h"
#include "numtext/NumberText.h"
#include "persist/file/RecordText.h"
#include "persist/stream/TMemoryStream.h"

#include <optional>

int RunShow(const TArguments& arguments) {
    std::optional<char> decimal;
    std::optional<std::string> path;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--decimal" && !decimal && i + 1 < arguments.size())
            decimal = DecimalArgument(arguments[++i]);
        else if (!path && IsPathArgument(argument))
            path = argument;
        else
            throw TUsageError();
    }
    if (!path)
        throw TUsageError();
    const char separator = DecimalSeparatorOr(decimal);

    TMemoryStream input;
    ReadWholeInput(*path, input); // a missing file is the tool's failure, not an empty list

    // As at start-up: the text applied to the designed list, then the total.
    TForm1Tree form;
    std::optional<std::string> failure;
    try {
        LoadRecordFromText(input, form.ListView1);
        form.UpdateTotal(separator);
    } catch (const Exception& e) {
        failure = e.Message();
    }

    std::string out;
    const TListView& list = form.ListView1;
    for (int i = 0; i < list.ItemCount(); ++i) {
        const TListItem& item = list.Item(i);
        AppendEscaped(out, item.Caption);
        for (const std::string& text : item.SubItems) {
            out += '\t';
            AppendEscaped(out, text);
        }
        out += '\n';
    }
    out += form.Label1Caption();
    out += '\n';
    WriteStandardOutput(Win1252ToUtf8(out));

    if (failure) {
        PrintFailure(*failure);
        return kExitFailure;
    }
    return kExitSuccess;
}
