#include "persist/file/ListEdits.h"

#include "base/LengthCode.h"
#include "base/LittleEndian.h"

namespace {

// A count or a length as a length code.
void PutCount(std::string& out, std::uint32_t value) {
    AppendLengthCode(out, value);
}

void PutInt(std::string& out, std::int32_t value) {
    unsigned char bytes[4];
    StoreLittleEndian(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

void PutText(std::string& out, std::string_view text) {
    PutCount(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

} // namespace

void AppendListEdit(std::string& out, const TListEdit& edit) {
    out.push_back(static_cast<char>(edit.Kind));
    switch (edit.Kind) {
    case TListEditKind::AppendItem:
        for (std::int32_t number : edit.Numbers)
            PutInt(out, number);
        PutCount(out, static_cast<std::uint32_t>(edit.Texts.size()));
        for (std::string_view text : edit.Texts)
            PutText(out, text);
        PutCount(out, static_cast<std::uint32_t>(edit.Images.size()));
        for (std::int32_t image : edit.Images)
            PutInt(out, image);
        break;
    case TListEditKind::SetCaption:
        PutCount(out, edit.Index);
        PutText(out, edit.Texts[0]);
        break;
    case TListEditKind::AddSubItem:
        PutCount(out, edit.Index);
        PutText(out, edit.Texts[0]);
        PutInt(out, edit.Value);
        break;
    case TListEditKind::SetSubItem:
        PutCount(out, edit.Index);
        PutCount(out, edit.SubItem);
        PutText(out, edit.Texts[0]);
        break;
    case TListEditKind::SetItemNumbers:
        PutCount(out, edit.Index);
        for (std::int32_t number : edit.Numbers)
            PutInt(out, number);
        break;
    case TListEditKind::SetSubItemImage:
        PutCount(out, edit.Index);
        PutCount(out, edit.SubItem);
        PutInt(out, edit.Value);
        break;
    case TListEditKind::DeleteItem:
        PutCount(out, edit.Index);
        break;
    case TListEditKind::ClearItems:
    case TListEditKind::SortItems:
        break;
    case TListEditKind::ColumnResized:
        PutCount(out, edit.Index);
        PutInt(out, edit.Value);
        break;
    }
}

bool TListEditReader::Fail() {
    m_failed = true;
    return false;
}

bool TListEditReader::ReadByte(unsigned char& value) {
    if (m_at >= m_record.size())
        return Fail();
    value = static_cast<unsigned char>(m_record[m_at++]);
    return true;
}

bool TListEditReader::ReadCount(std::uint32_t& value) {
    return ReadLengthCode(m_record, m_at, value) || Fail();
}

bool TListEditReader::ReadInt(std::int32_t& value) {
    if (m_record.size() - m_at < 4)
        return Fail();
    value = LoadLittleEndian<std::int32_t>(reinterpret_cast<const unsigned char*>(m_record.data() + m_at));
    m_at += 4;
    return true;
}

bool TListEditReader::ReadText(std::string_view& text) {
    std::uint32_t length;
    if (!ReadCount(length))
        return false;
    if (length > m_record.size() - m_at)
        return Fail();
    text = m_record.substr(m_at, length);
    m_at += length;
    return true;
}

bool TListEditReader::Next(TListEdit& edit) {
    if (m_failed || m_at == m_record.size())
        return false;
    unsigned char kind = 0;
    ReadByte(kind);
    if (kind == 0 || kind > kLastListEditKind)
        return Fail();
    edit = TListEdit{};
    edit.Kind = static_cast<TListEditKind>(kind);
    m_texts.clear();
    m_images.clear();
    bool read = true;
    switch (edit.Kind) {
    case TListEditKind::AppendItem: {
        for (std::int32_t& number : edit.Numbers)
            read = read && ReadInt(number);
        std::uint32_t texts = 0;
        // Every text takes at least its length byte, every image four bytes: a count is
        // checked against what is left before anything is set aside for it.
        if (!read || !ReadCount(texts) || texts == 0 || texts > m_record.size() - m_at)
            return Fail();
        m_texts.resize(texts);
        for (std::string_view& text : m_texts)
            if (!ReadText(text))
                return false;
        std::uint32_t images = 0;
        if (!ReadCount(images) || (images != 0 && images != texts - 1) ||
            images > (m_record.size() - m_at) / 4)
            return Fail();
        m_images.resize(images);
        for (std::int32_t& image : m_images)
            if (!ReadInt(image))
                return false;
        break;
    }
    case TListEditKind::SetCaption:
        m_texts.resize(1);
        read = ReadCount(edit.Index) && ReadText(m_texts[0]);
        break;
    case TListEditKind::AddSubItem:
        m_texts.resize(1);
        read = ReadCount(edit.Index) && ReadText(m_texts[0]) && ReadInt(edit.Value);
        break;
    case TListEditKind::SetSubItem:
        m_texts.resize(1);
        read = ReadCount(edit.Index) && ReadCount(edit.SubItem) && ReadText(m_texts[0]);
        break;
    case TListEditKind::SetItemNumbers:
        read = ReadCount(edit.Index);
        for (std::int32_t& number : edit.Numbers)
            read = read && ReadInt(number);
        break;
    case TListEditKind::SetSubItemImage:
        read = ReadCount(edit.Index) && ReadCount(edit.SubItem) && ReadInt(edit.Value);
        break;
    case TListEditKind::DeleteItem:
        read = ReadCount(edit.Index);
        break;
    case TListEditKind::ClearItems:
    case TListEditKind::SortItems:
        break;
    case TListEditKind::ColumnResized:
        read = ReadCount(edit.Index) && ReadInt(edit.Value);
        break;
    }
    if (!read)
        return false;
    edit.Texts = m_texts;
    edit.Images = m_images;
    return true;
}
