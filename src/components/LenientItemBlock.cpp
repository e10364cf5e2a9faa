#include "components/LenientItemBlock.h"

#include "components/ItemBlockLayout.h"
#include "components/TListView.h"

#include <algorithm>
#include <string_view>
#include <vector>

using namespace ItemBlockLayout;

namespace {
// The end of the item record at p when all of it lies before limit, else -1.
std::int64_t RecordEnd(const unsigned char* data, std::int64_t p, std::int64_t limit,
                       std::int32_t& subItems) {
    if (p + kRecordFieldsSize + 1 > limit)
        return -1;
    std::int64_t q = p + kRecordFieldsSize + 1 + data[p + kRecordFieldsSize];
    // A negative count reads as none, as the list's own reader takes it.
    subItems = std::max(LoadInt32(data + p + 12), 0);
    for (std::int32_t k = 0; k < subItems; ++k) {
        if (q + 1 > limit)
            return -1;
        q += 1 + data[q];
    }
    return q > limit ? -1 : q;
}
} // namespace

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

    // First pass: how many entries are complete, and how many sub-items they have.
    std::int64_t p = kHeaderSize;
    std::int64_t subItemTotal = 0;
    while (result.EntriesRead < result.Count) {
        std::int32_t subItems = 0;
        const std::int64_t end = RecordEnd(data, p, limit, subItems);
        if (end < 0)
            break;
        subItemTotal += subItems;
        p = end;
        ++result.EntriesRead;
    }
    result.StopOffset = p;

    // The image section follows the last record of a block whose records are all there,
    // when the block's Size says that more follows (also where the bytes end before).
    const std::int64_t declaredEnd = size >= kHeaderSize ? size : given;
    const bool hasImages = result.EntriesRead == std::max(result.Count, 0) && p < declaredEnd;
    std::int64_t imagesLeft = hasImages ? std::min((limit - p) / kImageSize, subItemTotal) : 0;
    if (hasImages && imagesLeft < subItemTotal) {
        result.ImagesMissing = subItemTotal - imagesLeft;
        result.ImagesCutAt = limit;
    }
    const unsigned char* image = data + p;

    // Second pass: the entries, each appended whole.
    list.ReserveItems(result.EntriesRead);
    std::vector<std::string_view> texts;
    std::vector<std::int32_t> images;
    p = kHeaderSize;
    for (int i = 0; i < result.EntriesRead; ++i) {
        const unsigned char* record = data + p;
        const std::int32_t subItems = std::max(LoadInt32(record + 12), 0);
        texts.clear();
        images.clear();
        const unsigned char* at = record + kRecordFieldsSize;
        for (std::int32_t t = 0; t <= subItems; ++t) {
            texts.emplace_back(reinterpret_cast<const char*>(at + 1), *at);
            at += 1 + *at;
        }
        for (std::int32_t k = 0; k < subItems; ++k) {
            std::int32_t imageIndex = -1;
            if (imagesLeft > 0) {
                imageIndex = LoadLittleEndian<std::int16_t>(image);
                image += kImageSize;
                --imagesLeft;
            }
            images.push_back(imageIndex);
        }
        const TItemNumbers numbers{LoadInt32(record), LoadInt32(record + 4), LoadInt32(record + 8),
                                   LoadInt32(record + 16)};
        list.AppendItem(TItemParts{numbers, texts, images});
        p = at - data;
    }
    return result;
}
