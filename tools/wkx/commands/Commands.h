#pragma once
// The commands of wkx. Each command declares its name, its options, its files, its help
// and its work once, in its own file; one routine parses every command's arguments from
// that declaration, and usage and help are derived from it.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TStream;
struct TConsole;

using TArguments = std::vector<std::string>;

// Arguments a command cannot use; wkx prints the message (Windows-1252) and the command's
// usage, and ends with exit code 2.
struct TUsageError {
    std::string Message;
};

// Exit codes of every command.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// An option: "--open" alone, or "--decimal C" with a value. A value is checked by Check,
// which gives it as the command uses it or raises TUsageError; or it must be one of
// Choices, and BadChoice (with %s for the value) says what is wrong when it is not.
// Texts in Windows-1252.
struct TOption {
    std::string_view Name;
    std::string_view Value; // the value's name in the usage; empty for an option alone
    std::string_view Help;  // one line
    std::span<const std::string_view> Choices = {};
    std::string_view BadChoice = {};
    std::string (*Check)(std::string_view option, const std::string& value) = nullptr;
};

class TParsedArguments;

struct TCommand {
    std::string_view Name;
    std::span<const TOption> Options;
    // The file arguments in order; the first Required must be given, the others may be
    // left out from the end ("-" or nothing: standard input or output).
    std::span<const std::string_view> Files;
    std::size_t Required;
    std::string_view Help; // lines, each ended by "\n"
    int (*Run)(const TParsedArguments& arguments, TConsole& console);
};

// A command's arguments as its declaration reads them.
class TParsedArguments {
public:
    // The value of an option as its Check gave it; nothing when it was not given.
    std::optional<std::string> Value(std::string_view option) const;
    // Whether an option (with or without a value) was given.
    bool Has(std::string_view option) const { return Value(option).has_value(); }
    // The i-th file argument, "-" when it was left out.
    const std::string& File(std::size_t i) const;
    std::size_t FileCount() const { return m_files.size(); }

private:
    friend TParsedArguments ParseArguments(const TCommand&, std::span<const std::string>);
    std::vector<std::pair<std::string_view, std::string>> m_options;
    std::vector<std::string> m_files;
};

// Parses the arguments after the command's name. TUsageError for an unknown option, an
// option given twice or without its value, a value the option refuses, a file too many
// or one missing.
TParsedArguments ParseArguments(const TCommand& command, std::span<const std::string> arguments);

// "--by person|shop", "--decimal C", "--open".
std::string OptionUsage(const TOption& option);
// "export [--format csv|json] ... FILE [OUT]", derived from the declaration.
std::string Synopsis(const TCommand& command);

extern const TCommand kText2BinCommand;
extern const TCommand kBin2TextCommand;
extern const TCommand kShowCommand;
extern const TCommand kResaveCommand;
extern const TCommand kSummaryCommand;
extern const TCommand kExportCommand;
extern const TCommand kImportCommand;
extern const TCommand kSalvageCommand;
extern const TCommand kDiffCommand;
extern const TCommand kMergeCommand;

// Every command, in the order of the help; the completions and the man page are made from it.
std::span<const TCommand* const> AllCommands();

// The whole command line: the command named by the first argument with the others, or
// --help, --version. Prints what goes wrong on the console's error stream, and gives the
// exit code.
int RunCommandLine(std::span<const std::string> arguments, TConsole& console);
