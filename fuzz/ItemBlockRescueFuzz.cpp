// Rescuing a damaged item block: any bytes, with any places where bytes are missing, give
// entries without a read outside the block, and the list writes them back and reads them
// again. The first byte says how many breaks follow (two bytes each, as offsets) and
// whether the bytes were cut short and whether they came from whole lines of the text (so
// that a line lost or doubled whole is looked for); the rest is the block.
#include "FuzzInput.h"

#include "components/Form1Tree.h"
#include "core/ItemBlockRescue.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t breakCount = std::min<std::size_t>(data[0] & 3, (size - 1) / 2);
    std::vector<std::int64_t> breaks;
    for (std::size_t i = 0; i < breakCount; ++i)
        breaks.push_back(data[1 + 2 * i] | data[2 + 2 * i] << 8);
    std::sort(breaks.begin(), breaks.end());
    const std::size_t skip = 1 + 2 * breakCount;
    const std::string_view block(reinterpret_cast<const char*>(data + skip), size - skip);

    TForm1Tree rescued;
    const TItemBlockRescue result = RescueItemBlock(
        block, {breaks, {}, (data[0] & 4) != 0, (data[0] & 8) != 0}, rescued.ListView1);
    if (result.EntriesRead != rescued.ListView1.ItemCount())
        std::abort();

    // Written and read again, the same entries.
    TMemoryStream written;
    if (!Completes([&] { rescued.ListView1.Items().WriteItemBlock(written); }))
        return 0;
    written.SetPosition(0);
    TForm1Tree again;
    if (!Completes([&] { again.ListView1.Items().ReadItemBlock(written); }) ||
        again.ListView1.ItemCount() != rescued.ListView1.ItemCount())
        std::abort();
    return 0;
}
