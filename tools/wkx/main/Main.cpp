// wkx: converts and inspects gift list files from the command line.
#include "commands/Commands.h"
#include "commands/ToolFiles.h"

#include "base/Messages.h"

#include <unistd.h>

int main(int argc, char** argv) {
    const auto input = OpenStandardStream(STDIN_FILENO);
    const auto output = OpenStandardStream(STDOUT_FILENO);
    const auto error = OpenStandardStream(STDERR_FILENO);
    TConsole console{*input, *output, *error, ::isatty(STDIN_FILENO) != 0,
                     IdentityOfDescriptor(STDIN_FILENO)};
    const int code = RunCommandLine(TArguments(argv + 1, argv + argc), console);
    // Output that only failed on its way to the disk is a failure too: closed last, standard
    // output shows it.
    const bool copyClosed = output->Close();
    const bool closed = CloseStandardOutput() && copyClosed;
    if (!closed && code == kExitSuccess) {
        PrintFailure(console, Msg::WriteError);
        return kExitFailure;
    }
    return code;
}
