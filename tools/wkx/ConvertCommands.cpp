// text2bin and bin2text: the two conversions of the gift list file's notation.
#include "Commands.h"
#include "ToolFiles.h"

#include "persist/notation/StreamToText.h"
#include "persist/notation/TextToStream.h"
#include "persist/stream/TMemoryStream.h"

namespace {

// IN and OUT, both optional, "-" for the standard streams.
void InputAndOutput(const TArguments& arguments, std::string& input, std::string& output) {
    if (arguments.size() > 2)
        throw TUsageError();
    for (const std::string& argument : arguments)
        if (argument.empty() || (argument[0] == '-' && argument != "-"))
            throw TUsageError();
    input = arguments.size() > 0 ? arguments[0] : "-";
    output = arguments.size() > 1 ? arguments[1] : "-";
}

// Reads the input, converts it in memory and writes the result only on success. The
// memory for the result is set aside at once, as the input's size times growth.
int Convert(const TArguments& arguments, void (*conversion)(TStream&, TStream&), double growth) {
    std::string inputPath, outputPath;
    InputAndOutput(arguments, inputPath, outputPath);
    TCommandInput input(inputPath);
    TMemoryStream output;
    if (const std::int64_t size = input.Stream().Size(); size > 0)
        output.Reserve(static_cast<std::int64_t>(static_cast<double>(size) * growth) + 65536);
    conversion(input.Stream(), output);
    WriteWholeOutput(outputPath, output.View());
    return kExitSuccess;
}

} // namespace

int RunText2Bin(const TArguments& arguments) {
    // Pairs of hexadecimal digits become bytes.
    return Convert(arguments, ConvertTextToStream, 0.5);
}

int RunBin2Text(const TArguments& arguments) {
    // Bytes become pairs of digits, each 32 bytes a new line and its indentation.
    return Convert(arguments, ConvertStreamToText, 2.25);
}
