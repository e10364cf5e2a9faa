// show: the gifts of a gift list file and their total, as the program shows them after
// start-up.
#include "Commands.h"
#include "ToolFiles.h"

#include "base/Failures.h"
#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "numtext/NumberText.h"
#include "persist/file/RecordText.h"

#include <optional>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Bytes of output collected before they are written.
constexpr std::size_t kOutputPiece = std::size_t{1} << 20;

// One text of a gift, escaped so that a gift stays on one line.
void AppendEscaped(std::string& line, std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\n':
            line += "\\n";
            break;
        default:
            if (byte < 32) {
                line += "\\x";
                line += kHexDigits[byte >> 4];
                line += kHexDigits[byte & 15];
            } else {
                line += c;
            }
        }
    }
}

// The decimal separator of --decimal: exactly one Windows-1252 character.
char DecimalArgument(const std::string& argument) {
    const std::string bytes = Utf8ToWin1252(argument, '\0');
    if (bytes.size() != 1 || bytes[0] == '\0')
        throw TUsageError();
    return bytes[0];
}

} // namespace

int RunShow(const TArguments& arguments) {
    std::optional<char> decimal;
    std::optional<std::string> path;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--decimal" && !decimal && i + 1 < arguments.size())
            decimal = DecimalArgument(arguments[++i]);
        else if (!path && !argument.empty() && (argument[0] != '-' || argument == "-"))
            path = argument;
        else
            throw TUsageError();
    }
    if (!path)
        throw TUsageError();
    LoadNumberFormat();
    const char separator = decimal.value_or(NumberFormat.DecimalSeparator);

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
