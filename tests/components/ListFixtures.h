#pragma once
// Shared fixtures of the list tests: the worked example's two gifts and a little-endian
// byte builder for hand-made item blocks and records.
#include "components/TGift.h"
#include "components/TListView.h"
#include "persist/stream/TMemoryStream.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The list's item block as the list writes it.
inline std::string WriteBlock(TListView& list) {
    TMemoryStream out;
    list.Items().WriteItemBlock(out);
    return std::string(out.View());
}

// An entry with any number of sub-items, as only a file can bring one.
inline void AddGift(TListView& list, std::string caption, std::vector<std::string> subItems) {
    int index = list.AppendItem();
    list.SetCaption(index, std::move(caption));
    for (std::string& text : subItems)
        list.AddSubItem(index, std::move(text));
}

// Buch for Anna and Schal for Ben, as entered through the dialog.
inline void AddWorkedExampleGifts(TListView& list) {
    AppendGift(list, {"Buch", "Anna", "Ja", "Buchladen", "", "12,50"});
    AppendGift(list, {"Schal", "Ben", "Nein", "Markt", "rot", "8"});
}

class TBytes {
public:
    TBytes& Raw(std::string_view bytes) {
        m_bytes.append(bytes);
        return *this;
    }
    TBytes& U8(int value) {
        m_bytes.push_back(static_cast<char>(value));
        return *this;
    }
    TBytes& I16(int value) { return U8(value & 0xFF).U8((value >> 8) & 0xFF); }
    TBytes& I32(std::int32_t value) {
        auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            U8(static_cast<int>((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    // A length byte and the bytes: a name string, or a short text in a block.
    TBytes& Short(std::string_view text) { return U8(static_cast<int>(text.size())).Raw(text); }
    const std::string& Str() const { return m_bytes; }

private:
    std::string m_bytes;
};

// An item record: image, state, overlay, sub-item count, data, caption, sub-items.
inline TBytes& ItemRecord(TBytes& b, std::string_view caption,
                          const std::vector<std::string_view>& subItems,
                          std::int32_t subItemCount = -1) {
    b.I32(0).I32(-1).I32(-1);
    b.I32(subItemCount >= 0 ? subItemCount : static_cast<std::int32_t>(subItems.size())).I32(0);
    b.Short(caption);
    for (std::string_view text : subItems)
        b.Short(text);
    return b;
}
