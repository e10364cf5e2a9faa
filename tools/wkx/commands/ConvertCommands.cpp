// text2bin and bin2text: the two conversions of the gift list file's notation.
#include "commands/Commands.h"
#include "commands/ToolFiles.h"

#include "persist/notation/StreamToText.h"
#include "persist/notation/TextToStream.h"
#include "persist/stream/TMemoryStream.h"

namespace {

constexpr std::string_view kFiles[] = {"IN", "OUT"};

// Reads the input, converts it in memory and writes the result only on success. The
// memory for the result is set aside at once, as the input's size times growth.
int Convert(const TParsedArguments& arguments, TConsole& console,
            void (*conversion)(TStream&, TStream&), double growth) {
    TCommandInput input(arguments.File(0), console);
    TMemoryStream output;
    if (const std::int64_t size = input.Stream().Size(); size > 0)
        output.Reserve(static_cast<std::int64_t>(static_cast<double>(size) * growth) + 65536);
    conversion(input.Stream(), output);
    TCommandOutput out(arguments.File(1), console, {input.Identity()});
    out.Write(output.View());
    out.Finish();
    return kExitSuccess;
}

int RunText2Bin(const TParsedArguments& arguments, TConsole& console) {
    // Pairs of hexadecimal digits become bytes.
    return Convert(arguments, console, ConvertTextToStream, 0.5);
}

int RunBin2Text(const TParsedArguments& arguments, TConsole& console) {
    // Bytes become pairs of digits, each 32 bytes a new line and its indentation.
    return Convert(arguments, console, ConvertStreamToText, 2.25);
}

} // namespace

const TCommand kText2BinCommand = {
    .Name = "text2bin",
    .Options = {},
    .Files = kFiles,
    .Required = 0,
    .Help = "Wandelt Komponententext, den Inhalt einer Geschenklisten-Datei, in einen\n"
            "Komponenten-Stream um.\n",
    .Run = RunText2Bin,
};

const TCommand kBin2TextCommand = {
    .Name = "bin2text",
    .Options = {},
    .Files = kFiles,
    .Required = 0,
    .Help = "Wandelt einen Komponenten-Stream in Komponententext um, so wie das Programm\n"
            "die Geschenklisten-Datei schreibt.\n",
    .Run = RunBin2Text,
};
