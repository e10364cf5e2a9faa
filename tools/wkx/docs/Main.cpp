// wkx-docs, a tool of the build: writes wkx's completion scripts and fills the marks of its
// man pages from the commands' declarations.
//   wkx-docs bash OUT        the bash completion
//   wkx-docs zsh OUT         the zsh completion
//   wkx-docs man PAGE OUT    the man page PAGE (scdoc) with its marks filled
#include "docs/Completions.h"
#include "docs/ManPage.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

int Fail(const std::string& message) {
    std::cerr << "wkx-docs: " << message << "\n";
    return 1;
}

bool Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view what = argc > 1 ? argv[1] : "";
    if ((what == "bash" || what == "zsh") && argc == 3) {
        const std::string script =
            what == "bash" ? BashCompletion(AllCommands()) : ZshCompletion(AllCommands());
        return Write(argv[2], script) ? 0 : Fail(std::string(argv[2]) + ": nicht schreibbar");
    }
    if (what == "man" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        std::ostringstream page;
        page << in.rdbuf();
        if (!in)
            return Fail(std::string(argv[2]) + ": nicht lesbar");
        try {
            const TManPage filled = FillManPage(page.str(), AllCommands());
            for (const std::string& note : filled.Notes)
                std::cerr << "wkx-docs: " << argv[2] << ": " << note << "\n";
            return Write(argv[3], filled.Text) ? 0
                                               : Fail(std::string(argv[3]) + ": nicht schreibbar");
        } catch (const TManPageError& e) {
            return Fail(std::string(argv[2]) + ": " + e.Message);
        }
    }
    return Fail("Aufruf: wkx-docs bash|zsh OUT, wkx-docs man SEITE OUT");
}
