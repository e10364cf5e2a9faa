#include "core/Salvage.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "core/ItemBlockRescue.h"
#include "core/ItemBlockText.h"
#include "persist/file/RecordText.h"
#include "persist/notation/TextToStream.h"
#include "persist/properties/PropertyStreaming.h"
#include "persist/stream/TFiler.h"
#include "persist/stream/TMemoryStream.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {
constexpr std::string_view kItemBlockName = "Items.Data";
constexpr std::string_view kColumnsName = "Columns";

constexpr std::string_view kTextLost = "Rest des Textes nicht lesbar: %s";
constexpr std::string_view kPropertyLost = "Eigenschaft %s verworfen: %s";
constexpr std::string_view kPropertiesLost = "Eigenschaften verworfen: %s";
constexpr std::string_view kPropertyCut =
    "Eigenschaft %s verworfen: Der Text bricht in ihrem Wert ab";
constexpr std::string_view kColumnsCut =
    "Spalten unvollst\xE4ndig, es gelten die vorgesehenen Spalten";
constexpr std::string_view kEntriesLost = "Geschenk %d unvollst\xE4ndig oder besch\xE4"
                                          "digt, verloren sind %d von %d Geschenken";
constexpr std::string_view kEntriesSkipped = "Eintr\xE4ge unvollst\xE4ndig oder besch\xE4"
                                             "digt, weiter mit dem n\xE4"
                                             "chsten ganzen Geschenk in Zeile %d";
constexpr std::string_view kEntriesLostAfterGaps =
    "Eintr\xE4ge ab hier unvollst\xE4ndig oder besch\xE4"
    "digt, verloren sind %d von %d Geschenken";
constexpr std::string_view kLostInGaps = "Verloren sind %d von %d Geschenken";
constexpr std::string_view kCountLost = "Eintr\xE4ge ab hier unvollst\xE4ndig oder besch\xE4"
                                        "digt";
constexpr std::string_view kBlockHeaderCut =
    "Eintr\xE4ge abgeschnitten, noch vor dem ersten Geschenk";
constexpr std::string_view kImagesLost = "Bildnummern von %d Untereintr\xE4gen fehlen, sie sind -1";
constexpr std::string_view kChildrenLost = "Untergeordnete Komponenten verworfen";

TMemoryStream& Fill(TMemoryStream& stream, std::string_view bytes) {
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    return stream;
}

int LineAt(std::string_view text, std::size_t offset) {
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
}

std::string SavedText(TForm1Tree& form) {
    TMemoryStream out;
    SaveRecordAsText(form.ListView1, out);
    return std::string(out.View());
}

// One property record of the stream, name and value, as its bytes.
struct TPropertyRecord {
    std::string Name;
    TValueType Kind;
    std::string_view Bytes;
};

// The root record of a component stream as far as it goes.
struct TRecordWalk {
    bool Header = false; // signature, class name and component name were read
    std::string_view HeaderBytes;
    std::vector<TPropertyRecord> Properties; // the whole property records, in order
    bool PropertiesEnded = false;            // their end marker was read
    bool HasChildren = false;
    bool EndsAfterRecord = false;           // the stream ends right after the last whole record
    std::optional<std::string> CutProperty; // the property the stream ends in
    bool CutAfterName = false;              // ... right after its name
};

TRecordWalk WalkRecord(TMemoryStream& stream) {
    TRecordWalk walk;
    const std::string_view bytes = stream.View();
    TReader reader(stream, kFilerBufferSize);
    const auto offset = [&] {
        return static_cast<std::size_t>(stream.Size() - reader.BytesLeft());
    };
    try {
        reader.GetSignature();
        std::uint8_t flags = 0;
        std::int32_t position = 0;
        reader.GetPrefix(flags, position);
        reader.GetName();
        reader.GetName();
    } catch (const Exception&) {
        return walk;
    }
    walk.Header = true;
    walk.HeaderBytes = bytes.substr(0, offset());
    for (;;) {
        const std::size_t start = offset();
        std::string name;
        try {
            if (reader.AtEndMarker()) {
                reader.GetTag();
                walk.PropertiesEnded = true;
                walk.HasChildren = !reader.AtEndMarker();
                break;
            }
            name = reader.GetName();
        } catch (const Exception&) {
            walk.EndsAfterRecord = start == bytes.size();
            break;
        }
        const std::size_t afterName = offset();
        try {
            const TValueType kind = reader.PeekTag();
            reader.DiscardValue();
            walk.Properties.push_back({name, kind, bytes.substr(start, offset() - start)});
        } catch (const Exception&) {
            walk.CutProperty = name;
            walk.CutAfterName = offset() == afterName;
            break;
        }
    }
    return walk;
}

// Applies the record made of the header and these property records to the list.
void ApplyRecord(std::string_view header, std::string_view properties, TListView& list) {
    TMemoryStream record;
    record.WriteBuffer(header.data(), static_cast<std::int64_t>(header.size()));
    record.WriteBuffer(properties.data(), static_cast<std::int64_t>(properties.size()));
    const char ends[2] = {0, 0}; // end of the properties, end of the children
    record.WriteBuffer(ends, 2);
    record.SetPosition(0);
    LoadComponent(record, list);
}

// A value that ends with a bracket of its own is whole even where the text stops after it.
bool IsClosedValue(TValueType kind) {
    return kind == TValueType::Binary || kind == TValueType::Collection ||
           kind == TValueType::List || kind == TValueType::Set;
}

// The bytes of the item block in an Items.Data record: after the name, the tag and the
// four bytes of the length.
std::string_view BlockOfRecord(const TPropertyRecord& record) {
    const std::size_t nameLength = static_cast<unsigned char>(record.Bytes[0]);
    return record.Bytes.substr(1 + nameLength + 1 + 4);
}

class TSalvager {
public:
    explicit TSalvager(std::string_view text) : m_text(text) {}

    TSalvage Run();

private:
    void Loss(int line, std::string text) { m_result.Losses.push_back({line, std::move(text)}); }
    void TakeProperties(const TRecordWalk& walk, std::size_t count);
    void TakeEntries(const TRecordWalk& walk);
    TItemBlockText BlockText(int ordinal) const { return FindItemBlockText(m_text, ordinal); }
    void ReportEntries(const TItemBlockRescue& read, const TItemBlockText& text);

    std::string_view m_text;
    TSalvage m_result;
    std::unique_ptr<TForm1Tree> m_form = std::make_unique<TForm1Tree>();
    // Where the parser stopped; none when it read the whole text.
    std::optional<std::size_t> m_faultAt;
    bool m_entriesLost = false; // entries the text names were not read
};

TSalvage TSalvager::Run() {
    try {
        TMemoryStream input;
        LoadRecordFromText(Fill(input, m_text), m_form->ListView1);
        m_result.Usable = true;
        m_result.Gifts = m_form->ListView1.ItemCount();
        m_result.Output = SavedText(*m_form);
        return m_result;
    } catch (const Exception&) {
        m_form = std::make_unique<TForm1Tree>();
    }

    // The stream that the parser wrote before its first fault.
    TMemoryStream input, stream;
    try {
        ConvertTextToStream(Fill(input, m_text), stream);
    } catch (const Exception& e) {
        // A syntax failure names its line; a number token that does not convert is the
        // token at which the input stands.
        m_faultAt = static_cast<std::size_t>(input.Position());
        const bool namesLine = dynamic_cast<const EParserError*>(&e) != nullptr;
        Loss(namesLine ? 0 : LineAt(m_text, *m_faultAt), FormatMessage(kTextLost, e.Message()));
    }
    stream.SetPosition(0);
    const TRecordWalk walk = WalkRecord(stream);
    if (!walk.Header)
        return m_result;

    // A text that stops in the middle of a value (a number cut to fewer digits) leaves the
    // last record whole in the stream but not in the file.
    std::size_t count = walk.Properties.size();
    const bool stopsInValue = m_faultAt && *m_faultAt > 0 &&
                              (*m_faultAt >= m_text.size() || m_text[*m_faultAt] == '\0') &&
                              static_cast<unsigned char>(m_text[*m_faultAt - 1]) > ' ';
    if (stopsInValue && walk.EndsAfterRecord && count > 0 &&
        !IsClosedValue(walk.Properties[count - 1].Kind)) {
        --count;
        Loss(LineAt(m_text, *m_faultAt), FormatMessage(kPropertyCut, walk.Properties[count].Name));
    }
    TakeProperties(walk, count);
    TakeEntries(walk);
    if (walk.CutProperty && SameTextAscii(*walk.CutProperty, kColumnsName))
        Loss(m_faultAt ? LineAt(m_text, *m_faultAt) : 0, std::string(kColumnsCut));
    if (walk.HasChildren)
        Loss(0, std::string(kChildrenLost));

    // Worth a file: rescued gifts, or a record read to its end that had none to lose.
    m_result.Gifts = m_form->ListView1.ItemCount();
    m_result.Usable = m_result.Gifts > 0 || (walk.PropertiesEnded && !m_entriesLost);
    if (m_result.Usable)
        m_result.Output = SavedText(*m_form);
    return m_result;
}

// Each property is tried on the designed list by itself; those it takes are applied
// together, as one record.
void TSalvager::TakeProperties(const TRecordWalk& walk, std::size_t count) {
    std::string taken;
    for (std::size_t i = 0; i < count; ++i) {
        const TPropertyRecord& property = walk.Properties[i];
        if (SameTextAscii(property.Name, kItemBlockName) && property.Kind == TValueType::Binary)
            continue; // the entries are read on their own
        try {
            TForm1Tree trial;
            ApplyRecord(walk.HeaderBytes, property.Bytes, trial.ListView1);
            taken += property.Bytes;
        } catch (const Exception& e) {
            Loss(0, FormatMessage(kPropertyLost, property.Name, e.Message()));
        }
    }
    try {
        ApplyRecord(walk.HeaderBytes, taken, m_form->ListView1);
    } catch (const Exception& e) {
        // Each applied alone, but not all together: the designed list stays.
        m_form = std::make_unique<TForm1Tree>();
        Loss(0, FormatMessage(kPropertiesLost, e.Message()));
    }
}

// The entries of the last item block: whole in the stream, or cut in the text.
void TSalvager::TakeEntries(const TRecordWalk& walk) {
    int blocks = 0;
    const TPropertyRecord* last = nullptr;
    for (const TPropertyRecord& property : walk.Properties)
        if (SameTextAscii(property.Name, kItemBlockName) && property.Kind == TValueType::Binary) {
            last = &property;
            ++blocks;
        }
    std::optional<TItemBlockText> text;
    std::string_view block;
    const bool cutInText = walk.CutProperty && walk.CutAfterName &&
                           SameTextAscii(*walk.CutProperty, kItemBlockName) && m_faultAt &&
                           *m_faultAt < m_text.size() && m_text[*m_faultAt] == '{';
    if (cutInText) {
        text = BlockText(blocks);
        if (!text->Found || text->Whole) {
            m_entriesLost = true; // not the block the parser stopped in
            return;
        }
        block = text->Bytes;
    } else if (last) {
        block = BlockOfRecord(*last);
    } else {
        return;
    }

    std::vector<std::int64_t> breaks;
    if (text)
        for (const auto& [offset, line] : text->Gaps)
            breaks.push_back(offset);
    // Bytes cut short: the text ends in the block.
    const TItemBlockRescue read =
        RescueItemBlock(block, breaks, cutInText && !text->Closed, m_form->ListView1);
    m_entriesLost = read.HeaderCut || !read.Gaps.empty();
    if (!m_entriesLost && read.ImagesMissing == 0)
        return;
    if (!text)
        text = BlockText(blocks - 1);
    ReportEntries(read, *text);
}

// Each gap by its line, and what was lost in all.
void TSalvager::ReportEntries(const TItemBlockRescue& read, const TItemBlockText& text) {
    const auto lineOf = [&](std::int64_t offset) { return text.Found ? text.LineOf(offset) : 0; };
    if (read.HeaderCut)
        Loss(lineOf(0), std::string(kBlockHeaderCut));
    for (const TRescueGap& gap : read.Gaps) {
        // A gap at a damaged line is named by that line.
        int line = lineOf(gap.From);
        for (const auto& [offset, damaged] : text.Gaps)
            if (offset >= gap.From && (gap.To < 0 || offset <= gap.To)) {
                line = damaged;
                break;
            }
        const int lost = read.Count - read.EntriesRead;
        if (gap.To >= 0)
            Loss(line, FormatMessage(kEntriesSkipped, lineOf(gap.To)));
        else if (!read.CountKnown)
            Loss(line, std::string(kCountLost));
        else if (read.Gaps.size() == 1)
            Loss(line, FormatMessage(kEntriesLost, read.EntriesRead + 1, lost, read.Count));
        else
            Loss(line, FormatMessage(kEntriesLostAfterGaps, lost, read.Count));
    }
    if (read.CountKnown && !read.Gaps.empty() && read.Gaps.back().To >= 0 &&
        read.EntriesRead < read.Count)
        Loss(0, FormatMessage(kLostInGaps, read.Count - read.EntriesRead, read.Count));
    if (read.ImagesMissing > 0)
        Loss(lineOf(read.ImagesCutAt), FormatMessage(kImagesLost, read.ImagesMissing));
}

} // namespace

TSalvage SalvageGiftList(std::string_view text) {
    return TSalvager(text).Run();
}
