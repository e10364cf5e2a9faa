// The marks are scdoc comments, so a page still renders (without its generated parts) before
// it is filled, and nothing of the marks reaches the reader.
#include "docs/ManPage.h"

#include "base/Win1252.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr std::string_view kSynopsis = "; synopsis";
constexpr std::string_view kCommand = "; command ";
constexpr std::string_view kMoreCommands = "; more commands";
constexpr std::string_view kOption = "; option ";
constexpr std::string_view kMoreOptions = "; more options";
constexpr std::string_view kValue = "; value ";

[[noreturn]] void Refuse(std::string message) {
    throw TManPageError{std::move(message)};
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// A declaration's text (Windows-1252) as literal scdoc text.
std::string Literal(std::string_view text) {
    std::string escaped;
    for (const char c : Win1252ToUtf8(text)) {
        if (c == '*' || c == '_' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

class TPage {
public:
    TPage(std::string_view page, std::span<const TCommand* const> commands)
        : m_lines(Lines(page)), m_commands(commands) {
        ReadMarks();
    }

    TManPage Filled() {
        for (const std::string_view line : m_lines) {
            if (line == kSynopsis)
                m_out.Text += SynopsisLines() + "\n";
            else if (line.starts_with(kCommand))
                m_out.Text += "*" + Literal(line.substr(kCommand.size())) + "*" +
                              Usage(*FindCommand(line.substr(kCommand.size()))) + "\n";
            else if (line == kMoreCommands)
                m_out.Text += MoreCommands();
            else if (line.starts_with(kOption))
                m_out.Text += OptionHeading(line.substr(kOption.size())) + "\n";
            else if (line == kMoreOptions)
                m_out.Text += MoreOptions();
            else if (!line.starts_with(kValue))
                m_out.Text += std::string(line) + "\n";
        }
        return std::move(m_out);
    }

private:
    const TCommand* FindCommand(std::string_view name) const {
        for (const TCommand* command : m_commands)
            if (command->Name == name)
                return command;
        return nullptr;
    }

    bool Declared(std::string_view option) const {
        for (const TCommand* command : m_commands)
            for (const TOption& declared : command->Options)
                if (declared.Name == option)
                    return true;
        return false;
    }

    // A command or option the page describes: one wkx has, described once.
    static void Described(std::string_view name, bool known, std::set<std::string_view>& described,
                          const std::string& unknown) {
        if (!known)
            Refuse("Die Seite beschreibt " + unknown);
        if (!described.insert(name).second)
            Refuse("Die Seite beschreibt '" + std::string(name) + "' zweimal");
    }

    void ReadMarks() {
        std::map<std::string_view, int> once = {
            {kSynopsis, 0}, {kMoreCommands, 0}, {kMoreOptions, 0}};
        for (const std::string_view line : m_lines) {
            if (once.contains(line)) {
                ++once[line];
            } else if (line.starts_with(kCommand)) {
                const std::string_view name = line.substr(kCommand.size());
                Described(name, FindCommand(name) != nullptr, m_described,
                          "den Befehl '" + std::string(name) + "', den wkx nicht hat");
                m_order.push_back(FindCommand(name));
            } else if (line.starts_with(kOption)) {
                const std::string_view name = line.substr(kOption.size());
                Described(name, Declared(name), m_describedOptions,
                          "die Option '" + std::string(name) + "', die kein Befehl von wkx hat");
            } else if (line.starts_with(kValue)) {
                const std::string_view rename = line.substr(kValue.size());
                const std::size_t space = rename.find(' ');
                if (space == std::string_view::npos)
                    Refuse("'" + std::string(line) + "' nennt nur den Namen, nicht seinen Text");
                m_values[std::string(rename.substr(0, space))] = rename.substr(space + 1);
            }
        }
        for (const auto& [mark, count] : once)
            if (count != 1)
                Refuse("Die Seite hat '" + std::string(mark) + "' " +
                       (count == 0 ? "nicht" : "mehr als einmal"));
        for (const TCommand* command : m_commands)
            if (!m_described.contains(command->Name))
                m_order.push_back(command);
    }

    // A value's or file's name as the page writes it, in italics.
    std::string Placeholder(std::string_view name) const {
        const auto renamed = m_values.find(std::string(name));
        return "_" + (renamed != m_values.end() ? std::string(renamed->second) : Literal(name)) +
               "_";
    }

    // "*--by* *person*|*shop*", "*--decimal* _C_", "*--open*".
    std::string OptionUsage(const TOption& option) const {
        std::string text = "*" + Literal(option.Name) + "*";
        if (option.Value.empty())
            return text;
        if (option.Choices.empty())
            return text + " " + Placeholder(option.Value);
        for (std::size_t i = 0; i < option.Choices.size(); ++i)
            text += (i == 0 ? " *" : "|*") + Literal(option.Choices[i]) + "*";
        return text;
    }

    // The options and files after the command's name, as in its usage: " [*--open*] _FILE_".
    std::string Usage(const TCommand& command) const {
        std::string text;
        for (const TOption& option : command.Options)
            text += " [" + OptionUsage(option) + "]";
        for (std::size_t i = 0; i < command.Files.size(); ++i)
            text += (i < command.Required ? " " : " [") + Placeholder(command.Files[i]);
        if (command.Files.size() > command.Required)
            text += std::string(command.Files.size() - command.Required, ']');
        return text;
    }

    std::string SynopsisLines() const {
        std::string text;
        for (const TCommand* command : m_order)
            text += (text.empty() ? "" : "\n\n") + ("*wkx " + Literal(command->Name) + "*") +
                    Usage(*command);
        return text;
    }

    // Each form the option has (a command may give it other choices) and who takes it:
    // "*--decimal* _C_ (*show*, *import*)".
    std::string OptionHeading(std::string_view name) const {
        std::vector<std::string> forms;
        std::string takers;
        for (const TCommand* command : m_order)
            for (const TOption& option : command->Options)
                if (option.Name == name) {
                    if (std::string form = OptionUsage(option);
                        std::find(forms.begin(), forms.end(), form) == forms.end())
                        forms.push_back(std::move(form));
                    takers += (takers.empty() ? "" : ", ") + ("*" + Literal(command->Name) + "*");
                }
        std::string text;
        for (const std::string& form : forms)
            text += (text.empty() ? "" : ", ") + form;
        return text + " (" + takers + ")";
    }

    // Help text, one line of the page each, indented under its heading.
    static std::string Indented(std::string_view help) {
        std::string text;
        for (const std::string_view line : Lines(help))
            text += "\t" + Literal(line) + "\n";
        return text;
    }

    std::string MoreCommands() {
        std::string text;
        for (const TCommand* command : m_order)
            if (!m_described.contains(command->Name)) {
                text += "*" + Literal(command->Name) + "*" + Usage(*command) + "\n" +
                        Indented(command->Help) + "\n";
                m_out.Notes.push_back("Befehl " + std::string(command->Name) +
                                      ": Text aus der Hilfe von wkx");
            }
        return text;
    }

    std::string MoreOptions() {
        std::string text;
        std::set<std::string_view> done;
        for (const TCommand* command : m_order)
            for (const TOption& option : command->Options)
                if (!m_describedOptions.contains(option.Name) && done.insert(option.Name).second) {
                    text += OptionHeading(option.Name) + "\n" + Indented(option.Help) + "\n";
                    m_out.Notes.push_back("Option " + std::string(option.Name) +
                                          ": Text aus der Hilfe von wkx");
                }
        return text;
    }

    std::vector<std::string_view> m_lines;
    std::span<const TCommand* const> m_commands;
    std::vector<const TCommand*> m_order; // as the page describes them, then the others
    std::set<std::string_view> m_described;
    std::set<std::string_view> m_describedOptions;
    std::map<std::string, std::string_view> m_values;
    TManPage m_out;
};

} // namespace

TManPage FillManPage(std::string_view page, std::span<const TCommand* const> commands) {
    return TPage(page, commands).Filled();
}
