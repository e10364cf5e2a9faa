#include "base/TextOrder.h"
#include "base/Win1252.h"

#include <gtest/gtest.h>

#include <string>

namespace text_order_test {

namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(TextOrder, ComparesAsPeopleSortWords) {
    // Written in UTF-8 here, compared as the Windows-1252 bytes the list holds.
    const struct {
        std::string a;
        std::string b;
        int order;
    } cases[] = {
        {"", "", 0},
        {"", "a", -1},
        {"Buch", "buch", 0},        // letter case is ignored
        {"BUCH", "Buchladen", -1},  // a prefix first
        {"Apfel", "Äpfel", -1},     // the plain letter before its umlaut ...
        {"Äpfel", "Apfelbaum", -1}, // ... but only where the words are alike
        {"Ähre", "Ahorn", 1},       // Ä counts as A: "ahre" after "ahorn"
        {"äpfel", "ÄPFEL", 0},      // umlauts in either case alike
        {"Müller", "Mueller", 1},   // ü is a u, not "ue"
        {"Müller", "Muller", 1},    // and comes after it
        {"Müller", "Mzller", -1},   // but before the next letter
        {"Straße", "Strasse", 1},   // ß as "ss", after it
        {"Straße", "Strast", -1},   // and before "st"
        {"Café", "Cafe", 1},        // accents after the plain letter,
        {"Cafè", "Café", -1},       // in Windows-1252 order
        {"Café", "Cafg", -1},       // and before the next letter
        {"Ægir", "Aegir", 1},       // Æ as "ae"
        {"Cœur", "Coeur", 1},       // œ as "oe"
        {"Šuppe", "Suppe", 1},      // Š after S
        {"Šuppe", "Tuppe", -1},     // and before T
        {"2 Bücher", "Anna", -1},   // digits before letters
        {"Zebra", "€100", -1},      // other characters in Windows-1252 order
        {"a b", "ab", -1},          // a blank before every letter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        const std::string a = Utf8ToWin1252(c.a);
        const std::string b = Utf8ToWin1252(c.b);
        EXPECT_EQ(Sign(CompareTextWin1252(a, b)), c.order);
        EXPECT_EQ(Sign(CompareTextWin1252(b, a)), -c.order);
    }
}

} // namespace

} // namespace text_order_test
