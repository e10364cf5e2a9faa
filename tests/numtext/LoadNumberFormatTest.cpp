#include "NumberTestSupport.h"

#include "base/Failures.h"
#include "numtext/NumberText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace load_number_format_test {

namespace {

const char* const kLocaleVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG", "LOCPATH"};

// Sets the locale variables for one test and puts back the old ones and the number format.
class TLocaleEnvironmentScope {
public:
    TLocaleEnvironmentScope() : m_savedFormat(NumberFormat) {
        for (int i = 0; i < 4; ++i) {
            if (const char* value = std::getenv(kLocaleVariables[i]))
                m_saved[i] = value;
        }
    }
    ~TLocaleEnvironmentScope() {
        for (int i = 0; i < 4; ++i) {
            if (m_saved[i])
                setenv(kLocaleVariables[i], m_saved[i]->c_str(), 1);
            else
                unsetenv(kLocaleVariables[i]);
        }
        NumberFormat = m_savedFormat;
    }
    // Empty text: the variable is unset.
    void Select(const std::string& all, const std::string& numeric, const std::string& lang) {
        const std::string* values[] = {&all, &numeric, &lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i]->empty())
                unsetenv(kLocaleVariables[i]);
            else
                setenv(kLocaleVariables[i], values[i]->c_str(), 1);
        }
    }

private:
    std::optional<std::string> m_saved[4];
    TNumberFormat m_savedFormat;
};

// The German, English and Pashto locales are built into a private folder before the tests
// run (by the test TestLocales, which ctest runs first).
void RequireTestLocales() {
    const char* path = std::getenv("LOCPATH");
    ASSERT_TRUE(path != nullptr &&
                std::filesystem::is_directory(std::filesystem::path(path) / "de_DE.UTF-8") &&
                std::filesystem::is_directory(std::filesystem::path(path) / "ps_AF.UTF-8"))
        << "The test locales are missing: run scripts/make-test-locales <build>/locale and set "
           "LOCPATH to that folder (ctest does both). LOCPATH is "
        << (path ? path : "unset");
}

struct TLocaleCase {
    std::string all, numeric, lang;
    char decimal, thousands;
};

} // namespace

TEST(LoadNumberFormat, ReadsTheSymbolsOfTheSelectedNumericLocale) {
    RequireTestLocales();
    TLocaleEnvironmentScope scope;
    const TLocaleCase cases[] = {
        {"de_DE.UTF-8", "", "", ',', '.'},
        {"de_DE.ISO8859-1", "", "", ',', '.'},
        {"en_US.UTF-8", "", "", '.', ','},
        {"C", "", "", '.', ','}, // no grouping symbol: the default
        {"", "", "", '.', ','},
        {"", "de_DE.UTF-8", "en_US.UTF-8", ',', '.'},
        {"", "", "de_DE.UTF-8", ',', '.'},
        {"en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", '.', ','},
        {"xx_XX.UTF-8", "", "", '.', ','}, // unknown locale: the defaults
    };
    for (const TLocaleCase& c : cases) {
        scope.Select(c.all, c.numeric, c.lang);
        NumberFormat = {'#', '#'};
        LoadNumberFormat();
        EXPECT_EQ(NumberFormat.DecimalSeparator, c.decimal)
            << "LC_ALL=" << c.all << " LC_NUMERIC=" << c.numeric << " LANG=" << c.lang;
        EXPECT_EQ(NumberFormat.ThousandsSeparator, c.thousands)
            << "LC_ALL=" << c.all << " LC_NUMERIC=" << c.numeric << " LANG=" << c.lang;
    }
}

// A locale whose decimal and grouping symbols are two-byte characters in UTF-8 (the
// Arabic decimal and thousands separators) gives the defaults for both.
TEST(LoadNumberFormat, MultiByteSymbolsGiveTheDefaults) {
    RequireTestLocales();
    TLocaleEnvironmentScope scope;
    scope.Select("ps_AF.UTF-8", "", "");
    NumberFormat = {'#', '#'};
    LoadNumberFormat();
    EXPECT_EQ(NumberFormat.DecimalSeparator, '.');
    EXPECT_EQ(NumberFormat.ThousandsSeparator, ',');
}

TEST(LoadNumberFormat, ReloadSwitchesTheSymbolForTheNextConversion) {
    RequireTestLocales();
    TLocaleEnvironmentScope scope;
    scope.Select("", "", "de_DE.UTF-8");
    LoadNumberFormat();
    EXPECT_EQ(ParseNumber("12,5"), 12.5L);
    EXPECT_EQ(FormatNumber(12.5L), "12,5");

    scope.Select("", "", "en_US.UTF-8");
    LoadNumberFormat();
    EXPECT_THROW(ParseNumber("12,5"), EConvertError) << "a price typed with the old symbol";
    EXPECT_EQ(ParseNumber("12.5"), 12.5L);
    EXPECT_EQ(FormatNumber(12.5L), "12.5");
}

} // namespace load_number_format_test
