#include "numtext/NumberText.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace {

// A symbol is taken only when it is exactly one byte; a multi-byte character (such as a
// no-break space in UTF-8) or an empty symbol gives the default.
char OneByteSymbol(const char* symbol, char fallback) {
    return symbol != nullptr && std::strlen(symbol) == 1 ? symbol[0] : fallback;
}

} // namespace

void LoadNumberFormat() {
    TNumberFormat format;
    // The numeric locale the environment selects (LC_ALL, then LC_NUMERIC, then LANG),
    // read on its own so that the process's C locale stays untouched.
    const locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (locale != static_cast<locale_t>(nullptr)) {
        format.DecimalSeparator = OneByteSymbol(nl_langinfo_l(RADIXCHAR, locale), '.');
        format.ThousandsSeparator = OneByteSymbol(nl_langinfo_l(THOUSEP, locale), ',');
        freelocale(locale);
    }
    NumberFormat = format;
}

#if defined(__SANITIZE_ADDRESS__)
// glibc's newlocale keeps its copy of LOCPATH without ever freeing it (only when LOCPATH
// is set, as the tests do); the leak checker is told so instead of failing every program
// that reads the symbols.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__argz_add_sep\n";
}
// Without this, every program that used the suppression would report so on its standard
// error output at exit, which the command-line tool's tests rightly count as output.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif
