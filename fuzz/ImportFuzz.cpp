// The spreadsheet import: any bytes become gifts and warnings or a failure of the program,
// the same whether the text comes whole or in small pieces; the gifts it gives are written
// as a gift list file that loads again with the same texts.
#include "FuzzInput.h"

#include "components/Form1Tree.h"
#include "core/GiftImport.h"
#include "persist/file/RecordText.h"
#include "persist/stream/TMemoryView.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {
// The bytes at most a few at a time, so that the reader's pieces end anywhere.
class TPieces : public TMemoryView {
public:
    TPieces(std::string_view bytes, std::int64_t piece)
        : TMemoryView(bytes.data(), static_cast<std::int64_t>(bytes.size())), m_piece(piece) {}
    std::int64_t Read(void* buffer, std::int64_t count) override {
        return TMemoryView::Read(buffer, std::min(count, m_piece));
    }

private:
    std::int64_t m_piece;
};

struct TOutcome {
    TImportResult Result;
    std::string Failure;
    bool Failed = false;
};

TOutcome Import(TStream& csv, const TImportOptions& options) {
    TOutcome outcome;
    try {
        ImportGifts(
            csv, options, [&](const TGift& gift) { outcome.Result.Gifts.push_back(gift); },
            [&](const std::string& warning) { outcome.Result.Warnings.push_back(warning); });
    } catch (const Exception& e) {
        outcome.Failed = true;
        outcome.Failure = e.Message();
    }
    return outcome;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view csv(reinterpret_cast<const char*>(data), size);
    const TImportOptions options{std::nullopt, size > 0 && data[0] % 2 ? ',' : '.'};
    TMemoryView whole(csv.data(), static_cast<std::int64_t>(csv.size()));
    const TOutcome all = Import(whole, options);
    TPieces pieces(csv, 1 + static_cast<std::int64_t>(size > 1 ? data[1] % 5 : 0));
    const TOutcome piecewise = Import(pieces, options);
    if (piecewise.Failed != all.Failed || piecewise.Failure != all.Failure ||
        piecewise.Result.Gifts != all.Result.Gifts ||
        piecewise.Result.Warnings != all.Result.Warnings)
        std::abort();
    if (all.Failed)
        return 0;

    const std::vector<TGift>& gifts = all.Result.Gifts;
    TForm1Tree tree;
    for (const TGift& gift : gifts)
        AppendGift(tree.ListView1, gift);
    TMemoryStream text;
    SaveRecordAsText(tree.ListView1, text);
    text.SetPosition(0);
    TForm1Tree back;
    if (!Completes([&] { LoadRecordFromText(text, back.ListView1); }) ||
        back.ListView1.ItemCount() != static_cast<int>(gifts.size()))
        std::abort();
    for (std::size_t i = 0; i < gifts.size(); ++i)
        if (ReadGift(back.ListView1, static_cast<int>(i)) != gifts[i])
            std::abort();
    return 0;
}
