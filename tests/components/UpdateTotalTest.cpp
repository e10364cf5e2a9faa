#include "base/Failures.h"
#include "components/Form1Tree.h"
#include "numtext/NumberText.h"
#include "support/SeparatorScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace update_total_test {

namespace {

// A main window tree whose list holds one entry per price.
class UpdateTotalTest : public ::testing::Test {
protected:
    void AddGift(const std::string& price, int subItems = 5) {
        const int index = m_tree.ListView1.AppendItem();
        m_tree.ListView1.SetCaption(index, "Buch");
        const std::string texts[] = {"Anna", "Ja", "Laden", "Notiz", price};
        for (int k = 0; k < subItems; ++k)
            m_tree.ListView1.AddSubItem(index, texts[k]);
    }
    void AddGifts(const std::vector<std::string>& prices) {
        for (const std::string& price : prices)
            AddGift(price);
    }
    // Runs the total with a comma expecting the failure type and message; the label must
    // not change.
    template <typename TFailure> void ExpectTotalFails(const std::string& message) {
        const std::string before = m_tree.Label1Caption();
        int changes = 0;
        m_tree.OnLabel1Changed = [&changes] { ++changes; };
        try {
            m_tree.UpdateTotal(',');
            ADD_FAILURE() << "no failure, label " << m_tree.Label1Caption();
        } catch (const TFailure& e) {
            EXPECT_EQ(e.Message(), message);
        }
        // The counter ends here, so the callback goes with it.
        m_tree.OnLabel1Changed = nullptr;
        EXPECT_EQ(m_tree.Label1Caption(), before);
        EXPECT_EQ(changes, 0);
    }

    TForm1Tree m_tree;
};

} // namespace

TEST_F(UpdateTotalTest, SumsThePricesIntoTheLabel) {
    const struct {
        char separator;
        std::vector<std::string> prices;
        std::string caption;
    } cases[] = {
        {',', {}, "= 0 DM"},
        {',', {"12"}, "= 12 DM"},
        {',', {"10", "2"}, "= 12 DM"},
        // Extended precision holds the sum: no residue of a 32-bit total.
        {',', {"12,5", "0,1"}, "= 12,6 DM"},
        {'.', {"12.5", "0.1"}, "= 12.6 DM"},
        {',', {" 8 ", "199,99", "-7,99", "1E2"}, "= 300 DM"},
        {',', {"0,1", "0,1", "0,1", "0,1", "0,1", "0,1", "0,1", "0,1", "0,1", "0,1"}, "= 1 DM"},
        {',', {"1E4932", "-1E4932", "0,5"}, "= 0,5 DM"},
    };
    for (const auto& c : cases) {
        m_tree.ListView1.ClearItems();
        AddGifts(c.prices);
        int changes = 0;
        m_tree.OnLabel1Changed = [&changes] { ++changes; };
        m_tree.UpdateTotal(c.separator);
        EXPECT_EQ(m_tree.Label1Caption(), c.caption) << c.prices.size() << " prices";
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(UpdateTotalTest, LabelKeepsItsDesignedCaptionUntilTheFirstTotal) {
    EXPECT_EQ(m_tree.Label1Caption(), "= 0.00 DM");
    AddGift("");
    ExpectTotalFails<EConvertError>("'' ist kein g\xFC"
                                    "ltiger Gleitkommawert");
    EXPECT_EQ(m_tree.Label1Caption(), "= 0.00 DM");
}

TEST_F(UpdateTotalTest, StopsAtTheFirstUnreadablePrice) {
    AddGifts({"12,5"});
    m_tree.UpdateTotal(',');
    ASSERT_EQ(m_tree.Label1Caption(), "= 12,5 DM");

    AddGifts({" 12.5 ", "x"});
    ExpectTotalFails<EConvertError>("' 12.5 ' ist kein g\xFC"
                                    "ltiger Gleitkommawert");

    // Removing the entry lets the total go on to the next one, and then succeed.
    m_tree.ListView1.DeleteItem(1);
    ExpectTotalFails<EConvertError>("'x' ist kein g\xFC"
                                    "ltiger Gleitkommawert");
    m_tree.ListView1.DeleteItem(1);
    m_tree.UpdateTotal(',');
    EXPECT_EQ(m_tree.Label1Caption(), "= 12,5 DM");
}

TEST_F(UpdateTotalTest, EntryWithoutAPriceSubItemFailsWithTheListIndex) {
    AddGifts({"3"});
    m_tree.UpdateTotal(',');
    AddGift("4", 4);
    ExpectTotalFails<EStringListError>("Der Index der Liste \xFC"
                                       "berschreitet das Maximum (4)");
    EXPECT_EQ(m_tree.Label1Caption(), "= 3 DM");
}

TEST_F(UpdateTotalTest, SumBeyondTheExtendedRangeOverflows) {
    AddGifts({"1"});
    m_tree.UpdateTotal(',');
    for (const char* sign : {"", "-"}) {
        m_tree.ListView1.ClearItems();
        AddGifts({std::string(sign) + "1E4932", std::string(sign) + "1E4932", "x"});
        // The overflow at the second entry comes before the unreadable third price.
        ExpectTotalFails<EOverflow>("Gleitkomma\xFC"
                                    "berlauf");
        EXPECT_EQ(m_tree.Label1Caption(), "= 1 DM");
    }
    // The failure left no flag behind: the next total succeeds.
    m_tree.ListView1.ClearItems();
    AddGifts({"2"});
    m_tree.UpdateTotal(',');
    EXPECT_EQ(m_tree.Label1Caption(), "= 2 DM");
}

// The window's total reads the regional separator at each call.
TEST_F(UpdateTotalTest, RegionalFormReadsTheSeparatorAtEachCall) {
    AddGifts({"12,5", "0,25"});
    {
        TSeparatorScope comma(',');
        m_tree.UpdateTotal();
        EXPECT_EQ(m_tree.Label1Caption(), "= 12,75 DM");
    }
    TSeparatorScope point('.');
    try {
        m_tree.UpdateTotal();
        ADD_FAILURE() << "a comma price under a point separator";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'12,5' ist kein g\xFC"
                               "ltiger Gleitkommawert");
    }
    m_tree.ListView1.ClearItems();
    AddGifts({"12.5", "0.25"});
    m_tree.UpdateTotal();
    EXPECT_EQ(m_tree.Label1Caption(), "= 12.75 DM");
}

} // namespace update_total_test
