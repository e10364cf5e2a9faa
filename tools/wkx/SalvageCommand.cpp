// salvage: what a damaged gift list file still holds, written as a file the program loads.
#include "Arguments.h"
#include "Commands.h"
#include "ToolFiles.h"

#include "base/FormatMessage.h"
#include "base/Win1252.h"
#include "core/Salvage.h"
#include "persist/file/TFileReplacement.h"
#include "persist/stream/TMemoryStream.h"

namespace {
constexpr std::string_view kRescued = "%d Geschenke gerettet";
constexpr std::string_view kNothingRescued = "Kein Geschenk lesbar, nichts geschrieben";
constexpr std::string_view kKept = "Die besch\xE4"
                                   "digte Datei bleibt als Sicherungskopie %s erhalten";

void PrintNote(std::string_view text) {
    PrintError("wkx: " + Win1252ToUtf8(text) + "\n");
}

// The backup that is the original file: the replacement keeps it as "<file>.bak", or
// ".bak2", ... when that name is taken. A copy (where no link can be made) is the free name.
std::string KeptName(const std::string& target, const TFileIdentity& original) {
    for (int n = 1;; ++n) {
        const std::string name = target + ".bak" + (n == 1 ? std::string() : std::to_string(n));
        const TFileIdentity kept = IdentityOfPath(name);
        if (!kept.Present)
            return target + ".bak";
        if (kept.Device == original.Device && kept.Inode == original.Inode)
            return name;
    }
}
} // namespace

int RunSalvage(const TArguments& arguments) {
    if (arguments.size() != 2 || !IsPathArgument(arguments[0]) || !IsPathArgument(arguments[1]))
        throw TUsageError();
    const TFileIdentity original = IdentityOfPath(arguments[0]);
    TMemoryStream input;
    ReadWholeInput(arguments[0], input);

    const TSalvage salvage = SalvageGiftList(input.View());
    const auto printLosses = [&] {
        for (const TSalvageLoss& loss : salvage.Losses)
            PrintNote(loss.Line > 0 ? FormatMessage("Zeile %d: %s", loss.Line, loss.Text)
                                    : loss.Text);
    };
    if (!salvage.Usable) {
        printLosses();
        PrintFailure(kNothingRescued);
        return kExitFailure;
    }
    const bool kept = WriteWholeOutputKeeping(arguments[1], salvage.Output, original);
    // The count in one fixed form, also for one gift, so that scripts can read it.
    PrintNote(FormatMessage(kRescued, salvage.Gifts));
    printLosses();
    if (kept)
        PrintNote(FormatMessage(
            kKept, Utf8ToWin1252(KeptName(ReplacementTarget(arguments[1]), original))));
    return kExitSuccess;
}
