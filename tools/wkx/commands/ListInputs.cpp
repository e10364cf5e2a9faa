#include "commands/ListInputs.h"

#include "commands/Commands.h"

#include "base/Failures.h"
#include "base/Win1252.h"

#include <algorithm>

namespace {
constexpr std::string_view kStandardInput = "Standardeingabe";
constexpr std::string_view kSeveralStandardInputs =
    "nur eine der Eingabedateien kann die Standardeingabe sein";
} // namespace

std::string ShownFileName(std::string_view path) {
    return path == "-" ? std::string(kStandardInput) : Utf8ToWin1252(path);
}

TFileIdentity LoadNamedGiftList(const std::string& path, TForm1Tree& form, TConsole& console) {
    try {
        return LoadGiftListInput(path, form, console);
    } catch (const EFOpenError&) {
        throw; // it names the file already
    } catch (const Exception& e) {
        throw Exception(ShownFileName(path) + ": " + e.Message());
    }
}

void RefuseSeveralStandardInputs(std::initializer_list<std::string_view> paths) {
    if (std::count(paths.begin(), paths.end(), "-") > 1)
        throw TUsageError{std::string(kSeveralStandardInputs)};
}
