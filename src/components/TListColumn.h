#pragma once
// A column of the list and the collection of all of them. A column holds its own width:
// the design's, a record's or the user's.
#include "persist/properties/TComponent.h"

#include <cstdint>
#include <string>

class TListView;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// The widths a drag of a header divider can leave: from nothing to the header's widest
// section, which the window sets to this.
inline constexpr std::int32_t kMaxDraggedColumnWidth = 1048575;

class TListColumn : public TPersistent {
public:
    explicit TListColumn(TListView* owner) : m_owner(owner) {}

    std::string ClassName() const override { return "TListColumn"; }
    const TPropertyTable& PropertyTable() const override;
    // "WidthType": the width once more, as a list of one integer, when it is negative.
    void DeclareExtraProperties(TPropertyFiler& filer) override;

    int Index() const;
    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment); // no effect on the first column
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    std::int32_t ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(std::int32_t index);
    std::int32_t MinWidth() const { return m_minWidth; }
    void SetMinWidth(std::int32_t width);
    std::int32_t MaxWidth() const { return m_maxWidth; }
    void SetMaxWidth(std::int32_t width);
    std::int32_t Tag() const { return m_tag; }
    void SetTag(std::int32_t tag) { m_tag = tag; }

    // The held width; a held width of 0 is taken from the view when it can tell.
    std::int32_t Width();
    std::int32_t HeldWidth() const { return m_width; }
    // Equal: nothing; 0 up to below MinWidth: MinWidth; above a positive MaxWidth:
    // MaxWidth; negative values (the automatic width codes -1 and -2) unchanged.
    void SetWidth(std::int32_t width);
    // A finished drag of the header divider by the user.
    void UserResized(std::int32_t width);

    // Takes every setting of another column.
    void Assign(const TListColumn& other);

private:
    void Changed();

    TListView* m_owner;
    std::string m_caption;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    bool m_autoSize = false;
    std::int32_t m_imageIndex = -1;
    std::int32_t m_minWidth = 0;
    std::int32_t m_maxWidth = 0;
    std::int32_t m_tag = 0;
    std::int32_t m_width = 50;
};

// The list's columns as a collection; a batch update ends with the list showing its
// columns anew.
class TListColumns : public TCollection {
public:
    explicit TListColumns(TListView& owner) : m_owner(owner) {}

    std::string ClassName() const override { return "TListColumns"; }
    int Count() const override;
    TListColumn& Item(int index) override;
    void Clear() override;
    TListColumn& Add() override;
    void BeginUpdate() override;
    void EndUpdate() override;

    // Replaces the columns by copies of another collection's.
    void Assign(TListColumns& other);

private:
    TListView& m_owner;
};
