// Writes a large gift list file, as the program writes it at close, and the same gifts as
// CSV (a header row, then one quoted row per gift) for the SQLite comparison of the
// measurements. The gifts vary like real ones: six texts each, Windows-1252 umlauts,
// prices such as 443,98. The same count always gives the same files.
// Usage: MakeBigGiftList COUNT FILE.wkx FILE.csv
#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "persist/file/RecordText.h"
#include "persist/stream/TMemoryStream.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 16> kThings = {
    "Buch",     "Schal",      "Puzzle",    "Teekanne",   "Kochbuch", "M\xFCtze",
    "Kerze",    "Spielzeug",  "Gutschein", "Handschuhe", "Lampe",    "Brettspiel",
    "Parf\xFCm", "Kalender",  "Socken",    "Uhr"};
constexpr std::array<std::string_view, 12> kPeople = {
    "Anna", "Ben",   "Oma",    "Opa",   "J\xFCrgen", "Mama",
    "Papa", "Lena",  "Tante Gr\xE4te", "Max", "Sophie", "Onkel Karl"};
constexpr std::array<std::string_view, 8> kShops = {
    "Kaufhaus", "Buchladen", "Markt", "Online", "Bastelladen", "Flohmarkt", "Drogerie",
    "Weihnachtsmarkt"};
constexpr std::array<std::string_view, 8> kNotes = {
    "rot",       "Gr\xF6\xDF" "e M", "mit Schleife", "", "nicht vergessen", "blau, gestreift",
    "schon bezahlt", "bis Freitag"};

// A small deterministic generator (splitmix64), so that the files are reproducible.
class TRandom {
public:
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    template <typename Table> std::string_view Pick(const Table& table) {
        return table[Next() % table.size()];
    }

private:
    std::uint64_t m_state = 2001;
};

// Every field quoted; the texts above hold no double quote, so none needs doubling.
void AppendCsvField(std::string& row, std::string_view text) {
    row += '"';
    row += text;
    row += '"';
}

} // namespace

int main(int argc, char** argv) {
    int count = 0;
    if (argc != 4 ||
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), count).ec != std::errc() ||
        count < 0) {
        std::fputs("usage: MakeBigGiftList COUNT FILE.wkx FILE.csv\n", stderr);
        return 2;
    }
    TForm1Tree form;
    TListView& list = form.ListView1;
    std::ofstream csv(argv[3], std::ios::binary | std::ios::trunc);
    csv << "Geschenk,FuerWen,Besorgt,Wo,Info,Preis\n";
    TRandom random;
    std::string row;
    list.BeginItemsUpdate();
    for (int i = 0; i < count; ++i) {
        TGift gift;
        gift.Name = std::string(random.Pick(kThings)) + " " + std::to_string(i);
        gift.ForWhom = random.Pick(kPeople);
        gift.SetBought(random.Next() % 3 == 0);
        gift.Where = random.Pick(kShops);
        gift.Info = random.Pick(kNotes);
        const std::uint64_t cents = random.Next() % 100000;
        gift.Price = std::to_string(cents / 100) + ',' + static_cast<char>('0' + cents % 100 / 10) +
                     static_cast<char>('0' + cents % 10);
        AppendGift(list, gift);
        row.clear();
        for (TGiftField field : kGiftFields) {
            if (field != TGiftField::Name)
                row += ',';
            AppendCsvField(row, gift.Field(field));
        }
        row += '\n';
        csv << row;
    }
    list.EndItemsUpdate();
    TMemoryStream text;
    SaveRecordAsText(list, text);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(text.Memory(), static_cast<std::streamsize>(text.Size()));
    return out.good() && csv.good() ? 0 : 1;
}
