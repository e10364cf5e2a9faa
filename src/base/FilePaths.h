#pragma once
// Paths as the file system gives them (bytes, "/" between the parts): the running
// executable's own, and the folder and name parts of a path.
#include <string>
#include <string_view>

// The path of the running executable as the kernel reports it (/proc/self/exe), without
// the " (deleted)" it appends once the file has been replaced; empty when it cannot be read.
std::string ExecutablePath();
// The folder of the running executable, ending in one "/" ("./" when its path is unknown).
std::string ExecutableFolder();

// The folder the program keeps its gift list in, ending in one "/": the executable's own
// folder when the program may write there and no data folder mark lies beside it, else
// $XDG_DATA_HOME/wichtelkiste/ (by default ~/.local/share/wichtelkiste/), made when missing,
// for the user only.
std::string DataFolder();
// The same rule for the given executable folder and environment (null: not set); makes
// nothing.
std::string DataFolderFor(const std::string& executableFolder, const char* xdgDataHome,
                          const char* home);
// The name of the data folder mark: a file of that name beside the executable (the Debian
// package puts it there) sends the list to the user's data folder whoever runs the program,
// root included.
extern const char kDataFolderMarkName[];
// Makes a folder and every missing folder above it, each for the user only (mode 0700);
// false when that fails.
bool MakeUserFolders(const std::string& folder);

// The folder part of a path, ending in exactly one "/": "/opt/wk/" for "/opt/wk//bin",
// "/" for "/bin", "./" for a path without any "/".
std::string FolderOfPath(std::string_view path);
// What follows the last "/" (the whole path when there is none).
std::string NameOfPath(std::string_view path);
