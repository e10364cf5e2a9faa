/*
 * Checks that FormatMessage fills a template's placeholders from its arguments in the order given,
 * numbers included. It also checks that ErrorBoxText adds a period only when the last character's
 * code is above 46, the code of the period itself.
 */
#include "base/FormatMessage.h"
#include "base/Messages.h"

#include <gtest/gtest.h>

namespace format_message_test {

TEST(FormatMessage, FillsPlaceholdersInOrder) {
    EXPECT_EQ(FormatMessage(Msg::ParseError, "Zeile zu lang", 7), "Zeile zu lang in Zeile 7");
    EXPECT_EQ(FormatMessage(Msg::ReadingProperty, "ListView1", ".", "Foo", "x"),
              "Fehler beim Lesen von ListView1.Foo: x");
    // The literal is split because b and e are hex digits: written in one piece, the \xFC escape
    // would take them in.
    EXPECT_EQ(FormatMessage(Msg::ListIndexError, 4), "Der Index der Liste \xFC"
                                                     "berschreitet das Maximum (4)");
    EXPECT_EQ(FormatMessage(Msg::CharExpected, "="), "''='' erwartet");
    EXPECT_EQ(FormatMessage(Msg::AssignError, "nil", "TFont"),
              "nil kann nicht zu  TFont zugewiesen werden");
}

TEST(ErrorBoxText, AppendsAPeriodOnlyAfterCodesAbove46) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Stream-Read-Fehler", "Stream-Read-Fehler."},
        {"Maximum (4)", "Maximum (4)"},
        {"Ende.", "Ende."},
        {"Achtung!", "Achtung!"},
        {"a,", "a,"},
        {"a-", "a-"},
        {"a ", "a "},
        {"a/", "a/."}, // "/" is 47
        {"Zahl 7", "Zahl 7."},
        {"Frage?", "Frage?."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

} // namespace format_message_test
