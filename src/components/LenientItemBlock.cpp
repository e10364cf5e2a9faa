#include "components/LenientItemBlock.h"

#include "components/ItemBlockLayout.h"
#include "components/TListView.h"

#include <algorithm>
#include <string_view>

using namespace ItemBlockLayout;

TLenientItemBlock ReadItemBlockLenient(std::string_view block, TListView& list) {
    TLenientItemBlock result;
    const auto* data = reinterpret_cast<const unsigned char*>(block.data());
    const auto given = static_cast<std::int64_t>(block.size());
    if (given < kHeaderSize) {
        result.HeaderCut = true;
        return result;
    }
    const std::int32_t size = LoadInt32(data);
    const std::int64_t limit = size >= kHeaderSize && size <= given ? size : given;
    result.Count = LoadInt32(data + 4);

    // The entries up to the first that is not whole.
    const TRecordRun records = DecodeRecords(data, result.Count, limit);
    result.EntriesRead = records.Entries;
    result.StopOffset = records.End;

    // The image section follows the last record of a block whose records are all there,
    // when the block's Size says that more follows (also where the bytes end before).
    const std::int64_t declaredEnd = size >= kHeaderSize ? size : given;
    const bool hasImages =
        records.Entries == std::max(result.Count, 0) && records.End < declaredEnd;
    const std::int64_t imagesHeld =
        hasImages ? ImagesHeld(records.End, limit, records.SubItemTotal) : 0;
    if (hasImages && imagesHeld < records.SubItemTotal) {
        result.ImagesMissing = records.SubItemTotal - imagesHeld;
        result.ImagesCutAt = limit;
    }

    // The entries, each appended whole.
    TEntryDecoder entries(data, records.End, imagesHeld);
    list.ReserveItems(records.Entries);
    for (int i = 0; i < records.Entries; ++i)
        list.AppendItem(entries.Next());
    return result;
}
