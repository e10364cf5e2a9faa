// Both completion scripts follow the declarations: a command or option added there is
// completed with no edit here. What an option's value may be is read from its declaration:
// its choices, or the check it runs (a file, a decimal separator, a field separator).
#include "docs/Completions.h"

#include "commands/Arguments.h"

#include "base/Win1252.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace {

// What is offered for an option's value.
struct TValueCompletion {
    bool Files = false;
    // Offered words; for bash a word list for compgen -W, for zsh a list action.
    std::vector<std::string_view> Words = {};
};

TValueCompletion ValueCompletion(const TOption& option) {
    if (!option.Choices.empty())
        return {.Words = {option.Choices.begin(), option.Choices.end()}};
    if (option.Check == FileArgument)
        return {.Files = true};
    if (option.Check == DecimalArgument)
        return {.Words = {",", "."}};
    // The semicolon escaped, so the shell keeps it an argument.
    if (option.Check == SeparatorArgument)
        return {.Words = {"tab", ",", "\\;"}};
    return {}; // free text: nothing to offer
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// A word as bash reads it inside double quotes.
std::string BashDoubleQuoted(std::string_view text) {
    std::string quoted;
    for (const char c : text) {
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            quoted += '\\';
        quoted += c;
    }
    return quoted;
}

// The word list for compgen -W, in double quotes; an escaped word is single-quoted inside, so
// its backslash reaches the command line.
std::string BashWordList(const std::vector<std::string_view>& words) {
    std::vector<std::string> quoted;
    for (const std::string_view word : words)
        quoted.push_back(word.find('\\') == std::string_view::npos
                             ? BashDoubleQuoted(word)
                             : "'" + BashDoubleQuoted(word) + "'");
    return "\"" + Joined(quoted) + "\"";
}

// A text in zsh's single quotes.
std::string ZshSingleQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A description in an option's brackets, or a message between colons.
std::string ZshEscaped(std::string_view text, std::string_view special) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\' || special.find(c) != std::string_view::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string ZshOption(const TOption& option) {
    std::string spec =
        std::string(option.Name) + "[" + ZshEscaped(Win1252ToUtf8(option.Help), "[]") + "]";
    if (option.Value.empty())
        return ZshSingleQuoted(spec);
    const TValueCompletion values = ValueCompletion(option);
    spec += ":" + ZshEscaped(Win1252ToUtf8(option.Value), ":") + ":";
    if (values.Files) {
        spec += "_files";
    } else if (!values.Words.empty()) {
        std::vector<std::string> words(values.Words.begin(), values.Words.end());
        spec += "(" + Joined(words) + ")";
    } else {
        spec += " "; // a message only
    }
    return ZshSingleQuoted(spec);
}

// The synopsis without the command's name: "[--decimal C] FILE".
std::string SynopsisAfterName(const TCommand& command) {
    const std::string synopsis = Synopsis(command);
    return Win1252ToUtf8(
        std::string_view(synopsis).substr(std::min(synopsis.size(), command.Name.size() + 1)));
}

std::string Decimal(std::size_t n) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

constexpr std::string_view kZshCommandHelp = "'--help[die Hilfe zu diesem Befehl]'";

} // namespace

std::string BashCompletion(std::span<const TCommand* const> commands) {
    std::vector<std::string> names;
    std::string values;
    std::string options;
    for (const TCommand* command : commands) {
        names.emplace_back(command->Name);
        std::string list;
        for (const TOption& option : command->Options) {
            list += std::string(option.Name) + " ";
            if (option.Value.empty())
                continue;
            const TValueCompletion completion = ValueCompletion(option);
            values += "        \"" + std::string(command->Name) + " " + std::string(option.Name) +
                      "\")\n";
            if (completion.Files)
                values += "            _filedir\n";
            else if (!completion.Words.empty())
                values += "            COMPREPLY=($(compgen -W " + BashWordList(completion.Words) +
                          " -- \"$cur\"))\n";
            values += "            return ;;\n";
        }
        options +=
            "            " + std::string(command->Name) + ") options=\"" + list + "--help\" ;;\n";
    }
    return "# bash completion for wkx, the gift list tool: its commands, their options and the\n"
           "# options' values, file names everywhere else. Made by the build from wkx's command\n"
           "# declarations.\n"
           "_wkx() {\n"
           "    local cur prev words cword\n"
           "    _init_completion || return\n"
           "\n"
           "    local commands=\"" +
           Joined(names) +
           "\"\n"
           "    local command=\"\" i\n"
           "    for ((i = 1; i < cword; i++)); do\n"
           "        if [[ \" $commands \" == *\" ${words[i]} \"* ]]; then\n"
           "            command=${words[i]}\n"
           "            break\n"
           "        fi\n"
           "    done\n"
           "\n"
           "    # An option's value.\n"
           "    case \"$command $prev\" in\n" +
           values +
           "    esac\n"
           "\n"
           "    if [[ -z $command ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$commands --help --version\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    if [[ $cur == -* ]]; then\n"
           "        local options=\"\"\n"
           "        case $command in\n" +
           options +
           "        esac\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    _filedir\n"
           "}\n"
           "complete -F _wkx wkx\n";
}

std::string ZshCompletion(std::span<const TCommand* const> commands) {
    std::string described;
    std::string arguments;
    for (const TCommand* command : commands) {
        const std::string name(command->Name);
        described += "    " + ZshSingleQuoted(name + ":" + SynopsisAfterName(*command)) + "\n";
        arguments += "    " + name + ")\n        _arguments";
        for (const TOption& option : command->Options)
            arguments += " \\\n            " + ZshOption(option);
        arguments += " \\\n            " + std::string(kZshCommandHelp);
        for (std::size_t i = 0; i < command->Files.size(); ++i) {
            const std::string file = ZshEscaped(Win1252ToUtf8(command->Files[i]), ":");
            arguments +=
                " \\\n            " + ZshSingleQuoted(Decimal(i + 1) + ":" + file + ":_files");
        }
        arguments += " ;;\n";
    }
    return "#compdef wkx\n"
           "# zsh completion for wkx, the gift list tool: its commands, their options and the\n"
           "# options' values, file names everywhere else. Made by the build from wkx's command\n"
           "# declarations.\n"
           "local -a commands\n"
           "commands=(\n" +
           described +
           ")\n"
           "\n"
           "if (( CURRENT == 2 )); then\n"
           "    _describe -t commands 'wkx command' commands\n"
           "    compadd -- --help --version\n"
           "    return\n"
           "fi\n"
           "shift words\n"
           "(( CURRENT-- ))\n"
           "case $words[1] in\n" +
           arguments +
           "    *)\n"
           "        _arguments " +
           std::string(kZshCommandHelp) +
           " '*:file:_files' ;;\n"
           "esac\n";
}
