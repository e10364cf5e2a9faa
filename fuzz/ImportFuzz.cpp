// The spreadsheet import: any bytes become gifts or a failure of the program; the gifts it
// gives are written as a gift list file that loads again with the same texts.
#include "FuzzInput.h"

#include "components/Form1Tree.h"
#include "core/GiftImport.h"
#include "persist/file/RecordText.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<TGift> gifts;
    const std::string_view csv(reinterpret_cast<const char*>(data), size);
    if (!Completes([&] { gifts = ImportGifts(csv, std::nullopt); }))
        return 0;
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
