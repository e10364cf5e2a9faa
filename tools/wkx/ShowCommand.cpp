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

#include <optional>

namespace {
// Bytes of output collected before they are written.
constexpr std::size_t kOutputPiece = std::size_t{1} << 20;
} // namespace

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

    TCommandInput input(*path); // a missing file is the tool's failure, not an empty list

    // As at start-up: the text applied to the designed list, then the total.
    TForm1Tree form;
    std::optional<std::string> failure;
    try {
        LoadRecordFromText(input.Stream(), form.ListView1);
        form.UpdateTotal(separator);
    } catch (const Exception& e) {
        failure = e.Message();
    }

    // Written a piece at a time, so that the whole text is never held at once.
    std::string out;
    const auto writeOut = [&out] {
        WriteStandardOutput(Win1252ToUtf8(out));
        out.clear();
    };
    const TListView& list = form.ListView1;
    for (int i = 0; i < list.ItemCount(); ++i) {
        bool caption = true;
        list.ItemView(i).ForEachText([&](std::string_view text) {
            if (!caption)
                out += '\t';
            caption = false;
            AppendEscaped(out, text);
        });
        out += '\n';
        if (out.size() >= kOutputPiece)
            writeOut();
    }
    out += form.Label1Caption();
    out += '\n';
    writeOut();

    if (failure) {
        PrintFailure(*failure);
        return kExitFailure;
    }
    return kExitSuccess;
}
