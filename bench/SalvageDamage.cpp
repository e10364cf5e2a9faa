// Counts what salvage gives back from damaged copies of one gift list file of 60 gifts: each
// line of its text deleted, doubled, or spoiled, one damage a copy (DamagedCopies.h says
// which gifts a damage touches).
//
// The rescued gifts are matched, in order, against the list: one that is not the next of
// the list's gifts in order is invented (made up, garbled or given twice).
//
// Usage: SalvageDamage [-v]          -v: one line for each copy that loses an untouched
//                                     gift or invents one
//        SalvageDamage LINE KIND     writes the copy with that line (from 1) damaged so
//                                     (deleted, doubled or spoiled) to standard output
#include "DamagedCopies.h"

#include "components/Form1Tree.h"
#include "components/TGift.h"
#include "core/Salvage.h"
#include "persist/file/RecordText.h"
#include "persist/stream/TMemoryStream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kGifts = 60;

constexpr std::array<std::string_view, 8> kThings = {"Buch",     "Schal", "Puzzle",    "Teekanne",
                                                     "M\xFCtze", "Kerze", "Gutschein", "Lampe"};
constexpr std::array<std::string_view, 6> kPeople = {"Anna", "Ben",  "Oma",
                                                     "Opa",  "Lena", "Tante Gr\xE4te"};
constexpr std::array<std::string_view, 5> kShops = {"", "Buchladen", "Markt", "Online",
                                                    "Weihnachtsmarkt"};
constexpr std::array<std::string_view, 5> kNotes = {"", "rot", "mit Schleife",
                                                    "Gr\xF6\xDF"
                                                    "e M",
                                                    "bis Freitag, nicht vergessen"};

// Sixty different gifts of many lengths: records from 30 to about 90 bytes, so that some lie
// within one line of the text and others run over two or three.
std::vector<TGift> MakeGifts() {
    std::vector<TGift> gifts;
    for (int i = 0; i < kGifts; ++i) {
        const auto pick = [&](const auto& table, int step) {
            return std::string(table[static_cast<std::size_t>(i * step) % table.size()]);
        };
        gifts.push_back({pick(kThings, 3) + " " + std::to_string(i), pick(kPeople, 5),
                         i % 3 ? "Nein" : "Ja", pick(kShops, 7), pick(kNotes, 2),
                         std::to_string(i * 37 % 250) + "," + std::to_string(i % 10) + "0"});
    }
    return gifts;
}

std::vector<TGift> GiftsOf(const TListView& list) {
    std::vector<TGift> gifts;
    for (int i = 0; i < list.ItemCount(); ++i) {
        const auto& item = list.Item(i);
        TGift gift{.Name = item.Caption};
        for (std::size_t k = 0; k < item.SubItems.size() && k < 5; ++k)
            gift.Field(kGiftFields[k + 1]) = item.SubItems[k];
        if (item.SubItems.size() != 5)
            gift.Info += "\x01"; // not a gift of this list
        gifts.push_back(gift);
    }
    return gifts;
}

bool Same(const TGift& a, const TGift& b) {
    return std::ranges::all_of(kGiftFields,
                               [&](TGiftField field) { return a.Field(field) == b.Field(field); });
}

struct TTally {
    int Copies = 0, Untouched = 0, Rescued = 0, Invented = 0, Lost = 0, TouchedBack = 0;
    int NothingWritten = 0;
    void Add(const TTally& other) {
        Copies += other.Copies;
        Untouched += other.Untouched;
        Rescued += other.Rescued;
        Invented += other.Invented;
        Lost += other.Lost;
        TouchedBack += other.TouchedBack;
        NothingWritten += other.NothingWritten;
    }
};

void Print(std::string_view name, const TTally& tally) {
    std::cout << name << ": " << tally.Copies << " copies, " << tally.Untouched
              << " untouched gifts, rescued exactly " << tally.Rescued << ", invented "
              << tally.Invented << ", untouched lost " << tally.Lost << "; touched but back "
              << tally.TouchedBack << "; nothing written " << tally.NothingWritten << "\n";
}

} // namespace

int main(int argc, char** argv) {
    const bool verbose = argc > 1 && std::string_view(argv[1]) == "-v";
    const std::string_view onlyLine = argc > 2 ? argv[1] : "", onlyKind = argc > 2 ? argv[2] : "";
    const std::vector<TGift> gifts = MakeGifts();
    TForm1Tree form;
    for (const TGift& gift : gifts)
        AppendGift(form.ListView1, gift);
    TMemoryStream out;
    SaveRecordAsText(form.ListView1, out);
    const std::string text(out.View());
    const std::vector<std::string> lines = TextLines(text);

    // Where each record lies in the item block.
    std::vector<std::pair<std::size_t, std::size_t>> records;
    std::size_t p = 8;
    for (const TGift& gift : gifts) {
        std::size_t end = p + 21 + gift.Name.size();
        for (std::size_t k = 1; k < kGiftFields.size(); ++k)
            end += 1 + gift.Field(kGiftFields[k]).size();
        records.emplace_back(p, end);
        p = end;
    }
    std::array<TTally, kLineDamages.size()> kinds;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        for (std::size_t kind = 0; kind < kLineDamages.size(); ++kind) {
            const TDamagedCopy copy = DamageLine(lines, line, kLineDamages[kind], records);
            const std::vector<bool>& touched = copy.Touched;
            const std::string& input = copy.Text;
            if (!onlyLine.empty()) {
                if (onlyLine == std::to_string(line + 1) &&
                    onlyKind == LineDamageName(kLineDamages[kind]))
                    std::cout << input;
                continue;
            }
            const TSalvage salvage = SalvageGiftList(input);
            std::vector<TGift> rescued;
            if (salvage.Usable) {
                TForm1Tree back;
                TMemoryStream in;
                in.WriteBuffer(salvage.Output.data(),
                               static_cast<std::int64_t>(salvage.Output.size()));
                in.SetPosition(0);
                LoadRecordFromText(in, back.ListView1);
                rescued = GiftsOf(back.ListView1);
            }

            TTally tally;
            tally.Copies = 1;
            tally.NothingWritten = salvage.Usable ? 0 : 1;
            std::vector<bool> back(gifts.size(), false);
            std::size_t next = 0;
            for (const TGift& gift : rescued) {
                std::size_t g = next;
                while (g < gifts.size() && !Same(gifts[g], gift))
                    ++g;
                if (g == gifts.size()) {
                    ++tally.Invented;
                    continue;
                }
                back[g] = true;
                next = g + 1;
            }
            for (std::size_t g = 0; g < gifts.size(); ++g) {
                if (!touched[g]) {
                    ++tally.Untouched;
                    (back[g] ? tally.Rescued : tally.Lost)++;
                } else if (back[g]) {
                    ++tally.TouchedBack;
                }
            }
            if (verbose && (tally.Lost > 0 || tally.Invented > 0))
                std::cout << "line " << line + 1 << " " << LineDamageName(kLineDamages[kind])
                          << ": lost " << tally.Lost << ", invented " << tally.Invented
                          << ", rescued " << rescued.size() << "\n";
            kinds[kind].Add(tally);
        }
    }
    if (!onlyLine.empty())
        return 0;
    TTally all;
    for (std::size_t kind = 0; kind < kLineDamages.size(); ++kind) {
        Print(LineDamageName(kLineDamages[kind]), kinds[kind]);
        all.Add(kinds[kind]);
    }
    Print("all", all);
    return all.Invented == 0 ? 0 : 1;
}
