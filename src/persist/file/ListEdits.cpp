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
    for (TListEditField field : ShapeOf(edit.Kind).Fields()) {
        switch (field) {
        case TListEditField::Index:
            PutCount(out, edit.Index);
            break;
        case TListEditField::SubItem:
            PutCount(out, edit.SubItem);
            break;
        case TListEditField::Text:
            PutText(out, edit.Texts[0]);
            break;
        case TListEditField::Value:
            PutInt(out, edit.Value);
            break;
        case TListEditField::Numbers:
            for (std::int32_t number : edit.Numbers)
                PutInt(out, number);
            break;
        case TListEditField::Texts:
            PutCount(out, static_cast<std::uint32_t>(edit.Texts.size()));
            for (std::string_view text : edit.Texts)
                PutText(out, text);
            break;
        case TListEditField::Images:
            PutCount(out, static_cast<std::uint32_t>(edit.Images.size()));
            for (std::int32_t image : edit.Images)
                PutInt(out, image);
            break;
        }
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

bool TListEditReader::ReadField(TListEditField field, TListEdit& edit) {
    switch (field) {
    case TListEditField::Index:
        return ReadCount(edit.Index);
    case TListEditField::SubItem:
        return ReadCount(edit.SubItem);
    case TListEditField::Text:
        m_texts.resize(1);
        return ReadText(m_texts[0]);
    case TListEditField::Value:
        return ReadInt(edit.Value);
    case TListEditField::Numbers:
        for (std::int32_t& number : edit.Numbers)
            if (!ReadInt(number))
                return false;
        return true;
    case TListEditField::Texts: {
        std::uint32_t texts = 0;
        // Every text takes at least its length byte, every image four bytes: a count is
        // checked against what is left before anything is set aside for it.
        if (!ReadCount(texts))
            return false;
        if (texts == 0 || texts > m_record.size() - m_at)
            return Fail();
        m_texts.resize(texts);
        for (std::string_view& text : m_texts)
            if (!ReadText(text))
                return false;
        return true;
    }
    case TListEditField::Images: {
        std::uint32_t images = 0;
        if (!ReadCount(images))
            return false;
        // None, or one for each sub-item of the texts before.
        if ((images != 0 && images != m_texts.size() - 1) || images > (m_record.size() - m_at) / 4)
            return Fail();
        m_images.resize(images);
        for (std::int32_t& image : m_images)
            if (!ReadInt(image))
                return false;
        return true;
    }
    }
    return Fail();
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
    for (TListEditField field : ShapeOf(edit.Kind).Fields())
        if (!ReadField(field, edit))
            return Fail();
    edit.Texts = m_texts;
    edit.Images = m_images;
    return true;
}
