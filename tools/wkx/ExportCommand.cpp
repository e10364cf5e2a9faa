// export: the gifts of a gift list file as CSV, JSON or a workbook for spreadsheets and other
// programs.
#include "Arguments.h"
#include "Commands.h"
#include "ToolFiles.h"

#include "components/Form1Tree.h"
#include "core/GiftExport.h"
#include "core/XlsxExport.h"

#include <optional>

int RunExport(const TArguments& arguments) {
    std::optional<std::string> format;
    std::optional<char> separator;
    std::optional<char> decimal;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--format" && !format && hasValue &&
            (arguments[i + 1] == "csv" || arguments[i + 1] == "json" || arguments[i + 1] == "xlsx"))
            format = arguments[++i];
        else if (argument == "--separator" && !separator && hasValue)
            separator = SeparatorArgument(arguments[++i]);
        else if (argument == "--decimal" && !decimal && hasValue)
            decimal = DecimalArgument(arguments[++i]);
        else if (paths.size() < 2 && IsPathArgument(argument))
            paths.push_back(argument);
        else
            throw TUsageError();
    }
    const std::string kind = format.value_or("csv");
    if (paths.empty() || (kind != "csv" && separator))
        throw TUsageError();

    TForm1Tree form;
    LoadGiftListInput(paths[0], form);
    const char decimalSeparator = DecimalSeparatorOr(decimal);
    const std::string out =
        kind == "json"   ? ExportJson(form.ListView1, decimalSeparator)
        : kind == "xlsx" ? ExportXlsx(form.ListView1, decimalSeparator)
                         : ExportCsv(form.ListView1, separator.value_or(','), decimalSeparator);
    WriteWholeOutput(paths.size() > 1 ? paths[1] : "-", out);
    return kExitSuccess;
}
