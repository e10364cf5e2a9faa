#include "base/FilePaths.h"

#include "base/SystemCalls.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

std::string ExecutablePath() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = Sys::ReadLink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return {};
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    return path;
}

std::string ExecutableFolder() {
    return FolderOfPath(ExecutablePath());
}

const char kDataFolderMarkName[] = WK_DATA_FOLDER_MARK;

namespace {
// A path the rule can use: set, and absolute (a relative one is ignored, as the XDG base
// directories ask).
bool Usable(const char* path) {
    return path != nullptr && path[0] == '/';
}

std::string WithSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

bool KeepsListBesideItself(const std::string& executableFolder) {
    return ::access((executableFolder + kDataFolderMarkName).c_str(), F_OK) != 0 &&
           ::access(executableFolder.c_str(), W_OK | X_OK) == 0;
}
} // namespace

std::string DataFolderFor(const std::string& executableFolder, const char* xdgDataHome,
                          const char* home) {
    if (KeepsListBesideItself(executableFolder))
        return executableFolder;
    if (Usable(xdgDataHome))
        return WithSlash(xdgDataHome) + "wichtelkiste/";
    std::string homeFolder;
    if (Usable(home)) {
        homeFolder = home;
    } else if (const passwd* user = ::getpwuid(::getuid()); user && Usable(user->pw_dir)) {
        homeFolder = user->pw_dir;
    } else {
        // No home to go to: the list stays where the program is, and saving it reports why.
        return executableFolder;
    }
    return WithSlash(homeFolder) + ".local/share/wichtelkiste/";
}

bool MakeUserFolders(const std::string& folder) {
    struct stat info;
    if (Sys::Stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeUserFolders(path.substr(0, slash)))
        return false;
    return Sys::MakeFolder(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string DataFolder() {
    const std::string executableFolder = ExecutableFolder();
    const std::string folder =
        DataFolderFor(executableFolder, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder != executableFolder)
        MakeUserFolders(folder);
    return folder;
}

std::string FolderOfPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return "./";
    std::string_view folder = path.substr(0, slash);
    while (!folder.empty() && folder.back() == '/')
        folder.remove_suffix(1);
    return std::string(folder) + "/";
}

std::string NameOfPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
