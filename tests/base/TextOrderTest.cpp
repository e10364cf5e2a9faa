#include "base/TextOrder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(TextOrder, ComparesAsPeopleSortWords) {
    // Bytes are Windows-1252: E4 ä, C4 Ä, F6 ö, FC ü, DF ß, E9 é, E8 è, C6 Æ, 9C œ, 8A Š.
    const struct {
        std::string a;
        std::string b;
        int order;
    } cases[] = {
        {"", "", 0},
        {"", "a", -1},
        {"Buch", "buch", 0},               // letter case is ignored
        {"BUCH", "Buchladen", -1},         // a prefix first
        {"Apfel", "\xC4pfel", -1},         // the plain letter before its umlaut ...
        {"\xC4pfel", "Apfelbaum", -1},     // ... but only where the words are alike
        {"\xC4hre", "Ahorn", 1},           // Ä counts as A: "ahre" after "ahorn"
        {"\xE4pfel", "\xC4PFEL", 0},       // umlauts in either case alike
        {"M\xFCller", "Mueller", 1},       // ü is a u, not "ue"
        {"M\xFCller", "Muller", 1},        // and comes after it
        {"M\xFCller", "Mzller", -1},       // but before the next letter
        {"Stra\xDF" "e", "Strasse", 1},    // ß as "ss", after it
        {"Stra\xDF" "e", "Strast", -1},    // and before "st"
        {"Caf\xE9", "Cafe", 1},            // accents after the plain letter,
        {"Caf\xE8", "Caf\xE9", -1},        // in Windows-1252 order
        {"Caf\xE9", "Cafg", -1},           // and before the next letter
        {"\xC6gir", "Aegir", 1},           // Æ as "ae"
        {"C\x9C" "ur", "Coeur", 1},        // œ as "oe"
        {"\x8A" "uppe", "Suppe", 1},       // Š after S
        {"\x8A" "uppe", "Tuppe", -1},
        {"2 B\xFC" "cher", "Anna", -1},    // digits before letters
        {"Zebra", "\x80" "100", -1},       // other characters in Windows-1252 order
        {"a b", "ab", -1},                 // a blank before every letter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(Sign(CompareTextWin1252(c.a, c.b)), c.order);
        EXPECT_EQ(Sign(CompareTextWin1252(c.b, c.a)), -c.order);
    }
}

} // namespace
