/*
 * Tests the gift summary. SummarizeGifts groups the entries of a TForm1Tree's ListView1 by person
 * or by shop. SummaryText renders the result as a header, one line per group and a final "=" line.
 * The group columns are count, bought, open, sum and open sum. Groups appear in the order of their
 * first entry, and keys are compared after trimming and full case folding. The tests also check
 * the wkx summary command and its failure modes.
 */
#include "GiftListFiles.h"
#include "RunWkx.h"

#include "base/Failures.h"
#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "core/GiftSummary.h"
#include "numtext/NumberText.h"

#include <gtest/gtest.h>

#include <random>

namespace summary_test {

namespace {

// Fills a fresh form with the gifts and renders the summary, passing the same separator to both
// the summing and the formatting step.
std::string Summary(const std::vector<TGift>& gifts, TSummaryKey key, bool openOnly,
                    char separator) {
    TForm1Tree form;
    for (const TGift& gift : gifts)
        AppendGift(form.ListView1, gift);
    return SummaryText(SummarizeGifts(form.ListView1, key, openOnly, separator), key, separator);
}

// The headers are Win1252 text. The command's output is compared after Win1252ToUtf8.
constexpr const char* kPersonHeader = "F\xFCr wen\tGeschenke\tBesorgt\tOffen\tSumme\tNoch offen\n";
constexpr const char* kShopHeader =
    "Zu besorgen wo\tGeschenke\tBesorgt\tOffen\tSumme\tNoch offen\n";

TEST(Summary, GroupsCountsAndSums) {
    // Chosen so that keys collide only after trimming or case folding. Example by person: " Anna"
    // (1, "Ja") and "ANNA\t" (4, "ja") form one group "Anna" with count 2, bought 1, open 1, sum
    // 5, open sum 4, because only the exact "Ja" counts as bought.
    const std::vector<TGift> folding = {
        {.Name = "a", .ForWhom = " Anna", .Bought = "Ja", .Where = "Markt", .Price = "1"},
        {.Name = "b", .ForWhom = "\xC4rger", .Bought = "Nein", .Where = "markt ", .Price = "2,5"},
        {.Name = "c", .ForWhom = "ANNA\t", .Bought = "ja", .Where = "", .Price = "4"},
        {.Name = "d", .ForWhom = "\xE4RGER", .Bought = "Ja", .Where = "  ", .Price = "-0,5"},
        {.Name = "e",
         .ForWhom = "",
         .Bought = "",
         .Where = "Stra\xDF"
                  "e",
         .Price = "8"},
        {.Name = "f", .ForWhom = "Tab\tin", .Bought = "Nein", .Where = "STRASSE", .Price = "16"},
    };
    struct {
        const char* name;
        std::vector<TGift> gifts;
        TSummaryKey key;
        bool openOnly;
        char separator;
        std::string expected;
    } cases[] = {
        {"the issue's example", kWorkedExample, TSummaryKey::Person, false, ',',
         std::string(kPersonHeader) +
             "Anna\t1\t1\t0\t12,5\t0\nBen\t1\t0\t1\t8\t8\n=\t2\t1\t1\t20,5\t8\n"},
        {"point as separator",
         {{.ForWhom = "Anna", .Bought = "Ja", .Price = "12.50"},
          {.ForWhom = "Ben", .Price = "0.1"}},
         TSummaryKey::Person,
         false,
         '.',
         std::string(kPersonHeader) + "Anna\t1\t1\t0\t12.5\t0\nBen\t1\t0\t1\t0.1\t0.1\n" +
             "=\t2\t1\t1\t12.6\t0.1\n"},
        // Outer blanks and letter case do not count, umlauts included; the first spelling
        // is shown; only "Ja" is bought; an empty key is "(ohne)"; a TAB inside is escaped.
        {"by person", folding, TSummaryKey::Person, false, ',',
         std::string(kPersonHeader) + "Anna\t2\t1\t1\t5\t4\n\xC4rger\t2\t1\t1\t2\t2,5\n" +
             "(ohne)\t1\t0\t1\t8\t8\nTab\\tin\t1\t0\t1\t16\t16\n=\t6\t2\t4\t31\t30,5\n"},
        // Full case folding: "ß" is "SS".
        {"by shop", folding, TSummaryKey::Shop, false, ',',
         std::string(kShopHeader) + "Markt\t2\t1\t1\t3,5\t2,5\n(ohne)\t2\t1\t1\t3,5\t4\n" +
             "Stra\xDF"
             "e\t2\t0\t2\t24\t24\n=\t6\t2\t4\t31\t30,5\n"},
        {"open only", folding, TSummaryKey::Person, true, ',',
         std::string(kPersonHeader) + "\xC4rger\t1\t0\t1\t2,5\t2,5\nANNA\t1\t0\t1\t4\t4\n" +
             "(ohne)\t1\t0\t1\t8\t8\nTab\\tin\t1\t0\t1\t16\t16\n=\t4\t0\t4\t30,5\t30,5\n"},
        {"empty list",
         {},
         TSummaryKey::Shop,
         false,
         ',',
         std::string(kShopHeader) + "=\t0\t0\t0\t0\t0\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Summary(c.gifts, c.key, c.openOnly, c.separator), c.expected) << c.name;
}

// The empty group cannot be taken for a group of that name: "(ohne)" gets as many
// parentheses as it takes to be none of the groups' names.
TEST(Summary, TheEmptyGroupIsNoGroupsName) {
    // In the third case, "" and "\t" trim to the same empty key. "(ohne)" and "((ohne))" clash
    // with "(Ohne)" and "((OHNE))" after folding, so the empty group needs three pairs of
    // parentheses. In the last case there is no empty key, so the real "(ohne)" keeps its name.
    const struct {
        std::vector<std::string> keys;
        std::string lines; // the group column of each line but the header and "="
    } cases[] = {
        {{"", "Anna"}, "(ohne) Anna"},
        {{"(ohne)", " ", "Anna"}, "(ohne) ((ohne)) Anna"},
        {{"Anna", "((OHNE))", "", "(Ohne)", "\t"}, "Anna ((OHNE)) (((ohne))) (Ohne)"},
        {{"(ohne)", "Anna"}, "(ohne) Anna"},
    };
    for (const auto& c : cases) {
        std::vector<TGift> gifts;
        for (const std::string& key : c.keys)
            gifts.push_back({.ForWhom = key, .Price = "1"});
        const std::string text = Summary(gifts, TSummaryKey::Person, false, ',');
        std::string lines;
        // Walks the lines from the one after the header up to the "=" line, collecting each line's
        // text before its first tab.
        for (std::size_t at = text.find('\n') + 1; text.compare(at, 2, "=\t") != 0;
             at = text.find('\n', at) + 1)
            lines += (lines.empty() ? "" : " ") + text.substr(at, text.find('\t', at) - at);
        EXPECT_EQ(lines, c.lines);
    }
}

// The "=" line's sum is the number the total label shows, digit for digit: the same
// extended-precision sum in list order, written the same way.
TEST(Summary, TheSumIsTheTotalsNumber) {
    // The fixed seed keeps the 500 prices the same on every run.
    std::mt19937 random(13);
    std::uniform_int_distribution<int> cents(-100000, 10000000);
    TForm1Tree form;
    for (int i = 0; i < 500; ++i) {
        const int value = cents(random);
        std::string price =
            std::to_string(value / 100) + "," + std::to_string(std::abs(value % 100));
        // Index 0 matches both checks, and the later assignment wins, so gift 0 gets the exponent
        // form.
        if (i % 7 == 0)
            price = "0,1";
        if (i % 11 == 0)
            price = "1,23456789012345678E-3";
        AppendGift(form.ListView1,
                   {.ForWhom = std::to_string(i % 5), .Bought = "Nein", .Price = price});
    }
    const TSummary summary = SummarizeGifts(form.ListView1, TSummaryKey::Person, false, ',');
    // UpdateTotal produces the label from the same list and separator, so both numbers are
    // formatted with the same routine.
    form.UpdateTotal(',');
    EXPECT_EQ("= " + FormatNumber(summary.Total.Sum, ',') + " DM", form.Label1Caption());
    // Every gift is "Nein", so the open sum has to equal the full sum.
    EXPECT_EQ(summary.Total.Sum, summary.Total.OpenSum);
}

// As the total fails, and with the gift's position and name.
TEST(Summary, APriceThatCannotBeReadFailsAsTheTotalFails) {
    struct {
        const char* name;
        std::vector<TGift> gifts;
        bool openOnly;
        // A failure message names the gift by its 1-based position and its name.
        std::string message; // empty: no failure
    } cases[] = {
        {"a point under a comma separator",
         {{.Name = "Buch", .Bought = "Nein", .Price = "12.5"}},
         false,
         "Preis von Geschenk 1 \"Buch\": '12.5' ist kein g\xFCltiger Gleitkommawert"},
        {"an empty price",
         {{.Name = "a", .Price = "1"}, {.Name = "Schal f\xFCr Ben", .Price = ""}},
         false,
         "Preis von Geschenk 2 \"Schal f\xFCr Ben\": '' ist kein g\xFCltiger Gleitkommawert"},
        {"a sum beyond the extended range",
         {{.Name = "a", .Price = "1E4932"}, {.Price = "0"}, {.Name = "c", .Price = "1E4932"}},
         false,
         "Preis von Geschenk 3 \"c\": Gleitkomma\xFC"
         "berlauf"},
        // Left out, its price is not read.
        {"a bought gift with --open",
         {{.Bought = "Ja", .Price = "zwei"}, {.Price = "2"}},
         true,
         ""},
    };
    for (const auto& c : cases) {
        TForm1Tree form;
        for (const TGift& gift : c.gifts)
            AppendGift(form.ListView1, gift);
        // A case that expects a message but gets no exception fails on this EXPECT_EQ, because its
        // message is not empty.
        try {
            SummarizeGifts(form.ListView1, TSummaryKey::Person, c.openOnly, ',');
            EXPECT_EQ(c.message, "") << c.name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
    }

    // An entry without its price sub-item (only a file brings one): the list-index failure.
    TForm1Tree form;
    // Built by hand with a caption and only one sub-item, so the price sub-item is absent.
    const int index = form.ListView1.AppendItem();
    form.ListView1.SetCaption(index, "alt");
    form.ListView1.AddSubItem(index, "Anna");
    // The rethrow lets EXPECT_THROW check the exception type while the handler checks the message.
    EXPECT_THROW(
        try {
            SummarizeGifts(form.ListView1, TSummaryKey::Person, false, ',');
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), "Preis von Geschenk 1 \"alt\": Der Index der Liste \xFC"
                                   "berschreitet das Maximum (4)");
            throw;
        },
        EStringListError);
}

TEST(Summary, TheCommandPrintsUtf8OrFailsWithoutOutput) {
    TTempDir dir;
    WriteFileBytes(dir / "g.wkx", GiftListFile(kWorkedExample));
    // Groups by shop instead of the default person key.
    TWkxRun run = RunWkx({"summary", "--decimal", ",", "--by", "shop", (dir / "g.wkx").string()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, Win1252ToUtf8(std::string(kShopHeader) +
                                     "Buchladen\t1\t1\t0\t12,5\t0\nMarkt\t1\t0\t1\t8\t8\n"
                                     "=\t2\t1\t1\t20,5\t8\n"));
    run = RunWkx({"summary", "--open", "--decimal", ",", (dir / "g.wkx").string()});
    EXPECT_EQ(run.Out,
              Win1252ToUtf8(std::string(kPersonHeader) + "Ben\t1\t0\t1\t8\t8\n=\t1\t0\t1\t8\t8\n"));

    // A price that cannot be read aborts before anything is printed, so standard output stays
    // empty.
    run = RunWkx({"summary", "--decimal", ".", (dir / "g.wkx").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "wkx: Preis von Geschenk 1 \"Buch\": '12,50' ist kein g\xC3\xBCltiger "
                       "Gleitkommawert.\n");

    // A missing file, an unknown --by value and a repeated --open are all usage errors.
    for (std::vector<std::string> usage :
         {std::vector<std::string>{"summary"},
          {"summary", "--by", "laden", (dir / "g.wkx").string()},
          {"summary", "--open", "--open", (dir / "g.wkx").string()}})
        EXPECT_EQ(RunWkx(usage).ExitCode, 2);
}

} // namespace

} // namespace summary_test
