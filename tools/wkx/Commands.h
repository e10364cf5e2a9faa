#pragma once
// The commands of wkx. Each command is one function in its own file, listed in the
// command table of Main.cpp with its synopsis and help text.
#include <string>
#include <vector>

using TArguments = std::vector<std::string>;

// Raised by a command for arguments it cannot use; wkx then prints the usage (exit 2).
struct TUsageError {};

// Exit codes of every command.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Component text to component stream: text2bin [IN [OUT]].
int RunText2Bin(const TArguments& arguments);
// Component stream to component text: bin2text [IN [OUT]].
int RunBin2Text(const TArguments& arguments);
// The gifts of a gift list file and their total: show [--decimal C] FILE.
int RunShow(const TArguments& arguments);
// A gift list file written back as the program writes it: resave [IN [OUT]].
int RunResave(const TArguments& arguments);
// Gifts grouped by person or shop with their sums: summary [--decimal C] [--by person|shop]
// [--open] FILE.
int RunSummary(const TArguments& arguments);
// The gifts as CSV, JSON or a workbook: export [--format csv|json|xlsx] [--separator C]
// [--decimal C] FILE [OUT].
int RunExport(const TArguments& arguments);
// Gifts from a CSV file as a gift list file: import [--separator C] [--decimal C]
// [--into FILE] CSV OUT.
int RunImport(const TArguments& arguments);
// What a damaged gift list file still holds: salvage IN OUT.
int RunSalvage(const TArguments& arguments);
