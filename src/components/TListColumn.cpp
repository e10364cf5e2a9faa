#include "components/TListColumn.h"

#include "components/TListView.h"
#include "persist/properties/PropertyBuilders.h"
#include "persist/properties/TPropertyFiler.h"

namespace {
constexpr std::string_view kAlignmentIdents[] = {"taLeftJustify", "taRightJustify", "taCenter"};
constexpr std::int32_t kDefaultWidth = 50;
} // namespace

// ---- TListColumn ----

const TPropertyTable& TListColumn::PropertyTable() const {
    using namespace Props;
    using C = TListColumn;
    static const TPropertyTable table = {
        Enum("Alignment", kAlignmentIdents, &C::Alignment, &C::SetAlignment).Default(0),
        Boolean("AutoSize", &C::AutoSize, &C::SetAutoSize).Default(0),
        Text("Caption", &C::Caption, &C::SetCaption),
        Integer("ImageIndex", &C::ImageIndex, &C::SetImageIndex).Default(-1),
        Integer("MaxWidth", &C::MaxWidth, &C::SetMaxWidth).Default(0),
        Integer("MinWidth", &C::MinWidth, &C::SetMinWidth).Default(0),
        Integer("Tag", &C::Tag, &C::SetTag).Default(0),
        Integer("Width", &C::Width, &C::SetWidth)
            .Default(kDefaultWidth)
            .StoredWhen([](TPersistent& column) { return !static_cast<C&>(column).AutoSize(); }),
    };
    return table;
}

void TListColumn::DeclareExtraProperties(TPropertyFiler& filer) {
    filer.DeclareValueProperty(
        "WidthType",
        [this](TReader& reader) {
            reader.GetListBegin();
            SetWidth(reader.GetInteger());
            reader.GetListEnd();
        },
        [this](TWriter& writer) {
            writer.PutListBegin();
            writer.PutInteger(Width());
            writer.PutListEnd();
        },
        Width() < 0);
}

int TListColumn::Index() const {
    for (int i = 0; i < m_owner->ColumnCount(); ++i)
        if (&m_owner->Column(i) == this)
            return i;
    return -1;
}

void TListColumn::Changed() {
    m_owner->NotifyColumnsChanged();
}

void TListColumn::SetCaption(std::string caption) {
    m_caption = std::move(caption);
    Changed();
}

void TListColumn::SetAlignment(TAlignment alignment) {
    if (Index() == 0)
        return;
    m_alignment = alignment;
    Changed();
}

void TListColumn::SetAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    Changed();
}

void TListColumn::SetImageIndex(std::int32_t index) {
    m_imageIndex = index;
    Changed();
}

void TListColumn::SetMinWidth(std::int32_t width) {
    m_minWidth = width;
    Changed();
}

void TListColumn::SetMaxWidth(std::int32_t width) {
    m_maxWidth = width;
    Changed();
}

std::int32_t TListColumn::Width() {
    if (m_width == 0 && m_owner->Observer()) {
        int shown = m_owner->Observer()->ShownColumnWidth(Index());
        if (shown >= 0)
            m_width = shown;
    }
    return m_width;
}

void TListColumn::SetWidth(std::int32_t width) {
    if (width == m_width)
        return;
    if (width >= 0 && width < m_minWidth)
        width = m_minWidth;
    else if (m_maxWidth > 0 && width > m_maxWidth)
        width = m_maxWidth;
    m_width = width;
    m_owner->NotifyColumnWidthChanged(Index());
}

void TListColumn::UserResized(std::int32_t width) {
    const std::int32_t given = width;
    if (width <= m_minWidth)
        width = m_minWidth;
    else if (m_maxWidth > 0 && width >= m_maxWidth)
        width = m_maxWidth;
    m_width = width;
    m_owner->NotifyColumnWidthChanged(Index());
    m_owner->LogColumnResized(Index(), given);
}

void TListColumn::Assign(const TListColumn& other) {
    m_caption = other.m_caption;
    m_alignment = Index() == 0 ? TAlignment::taLeftJustify : other.m_alignment;
    m_autoSize = other.m_autoSize;
    m_imageIndex = other.m_imageIndex;
    m_minWidth = other.m_minWidth;
    m_maxWidth = other.m_maxWidth;
    m_tag = other.m_tag;
    m_width = other.m_width;
    Changed();
}

// ---- TListColumns ----

int TListColumns::Count() const {
    return m_owner.ColumnCount();
}
TListColumn& TListColumns::Item(int index) {
    return m_owner.Column(index);
}
void TListColumns::Clear() {
    m_owner.ClearColumns();
}
TListColumn& TListColumns::Add() {
    return m_owner.AddColumn();
}
void TListColumns::BeginUpdate() {
    m_owner.BeginColumnsUpdate();
}
void TListColumns::EndUpdate() {
    m_owner.EndColumnsUpdate();
}

void TListColumns::Assign(TListColumns& other) {
    if (&other == this)
        return;
    BeginUpdate();
    try {
        Clear();
        for (int i = 0; i < other.Count(); ++i)
            Add().Assign(other.Item(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}
