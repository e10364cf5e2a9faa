#pragma once
// The list's entries as the nested object "Items". It has no table properties; its one
// extra property "Data" is the item block, all entries in one binary value.
//
// The item block (all numbers little-endian, signed 32-bit unless noted):
//   Size, Count, then Count item records:
//     ImageIndex, StateIndex, OverlayIndex, SubItemCount, Data,
//     the caption and SubItemCount sub-item texts, each as a length byte and its bytes,
//   then the sub-item image section: 16 bits per sub-item of all entries, in order.
#include "persist/properties/TComponent.h"

class TListView;
class TStream;

class TListItems : public TPersistent {
public:
    explicit TListItems(TListView& owner) : m_owner(owner) {}

    std::string ClassName() const override { return "TListItems"; }
    void DeclareExtraProperties(TPropertyFiler& filer) override;

    // Appends the item block of the list's entries in one write. EOutOfMemory "Zu wenig
    // Arbeitsspeicher" when its buffer cannot be had.
    void WriteItemBlock(TStream& out) const;
    // Replaces the list's entries by those of the item block at the stream's position.
    // The entries are removed first; an inconsistent block is refused whole ("Ungültiger
    // Wert der Eigenschaft"), one cut short by the stream fails with "Stream-Read-Fehler".
    // A list whose SortType is set then orders the entries (SortItems).
    void ReadItemBlock(TStream& in);

    // Replaces the entries by copies of another list's.
    void Assign(const TListItems& other);

private:
    TListView& m_owner;
};
