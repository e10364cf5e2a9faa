#include "commands/ListInputs.h"

#include "commands/Commands.h"

#include "base/Failures.h"
#include "base/Win1252.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <filesystem>
#include <future>

#include <malloc.h>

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

std::vector<TFileIdentity>
LoadNamedGiftLists(std::initializer_list<std::pair<const std::string*, TForm1Tree*>> lists,
                   TConsole& console) {
    std::vector<TFileIdentity> files(lists.size());
    // Standard input, a pipe or a device may never end: a failure in another file must not
    // wait on it, so those are read one after the other as before.
    const bool allRegular = std::all_of(lists.begin(), lists.end(), [](const auto& list) {
        std::error_code error;
        return *list.first != "-" && std::filesystem::is_regular_file(*list.first, error);
    });
    if (!allRegular || lists.size() < 2) {
        std::size_t k = 0;
        for (const auto& [path, form] : lists)
            files[k++] = LoadNamedGiftList(*path, *form, console);
        return files;
    }
    // Each but the first on a thread of its own, the first on this one; all are waited for
    // before a failure is raised, the first file's in order.
    std::vector<std::future<TFileIdentity>> others;
    others.reserve(lists.size() - 1);
    for (auto list = lists.begin() + 1; list != lists.end(); ++list)
        others.push_back(std::async(std::launch::async, [list, &console] {
            return LoadNamedGiftList(*list->first, *list->second, console);
        }));
    std::exception_ptr failure;
    try {
        files[0] = LoadNamedGiftList(*lists.begin()->first, *lists.begin()->second, console);
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::size_t k = 0; k < others.size(); ++k) {
        try {
            files[k + 1] = others[k].get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return files;
}

void KeepFreedMemoryForReuse() {
    ::mallopt(M_ARENA_MAX, 1);
    ::mallopt(M_MMAP_MAX, 0);
    ::mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

void RefuseSeveralStandardInputs(std::initializer_list<std::string_view> paths) {
    if (std::count(paths.begin(), paths.end(), "-") > 1)
        throw TUsageError{std::string(kSeveralStandardInputs)};
}
