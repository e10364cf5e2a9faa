// Salvage of a damaged gift list file: any bytes give a file that the program loads, with
// the number of gifts reported, or nothing; salvage itself never fails.
#include "FuzzInput.h"

#include "components/Form1Tree.h"
#include "core/Salvage.h"
#include "persist/file/RecordText.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSalvage salvage;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!Completes([&] { salvage = SalvageGiftList(text); }))
        std::abort();
    if (!salvage.Usable)
        return 0;
    TFuzzInput output(reinterpret_cast<const std::uint8_t*>(salvage.Output.data()),
                      salvage.Output.size());
    TForm1Tree tree;
    if (!Completes([&] { LoadRecordFromText(output, tree.ListView1); }) ||
        tree.ListView1.ItemCount() != salvage.Gifts)
        std::abort();
    return 0;
}
