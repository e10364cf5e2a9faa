#include "commands/JournalInput.h"
#include "commands/ToolFiles.h"

#include "base/Crc32c.h"
#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Win1252.h"
#include "components/Form1Tree.h"
#include "components/ListJournal.h"
#include "persist/file/RecordText.h"
#include "persist/file/SessionJournal.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {
constexpr std::string_view kMagic = "WKJOURN1";
constexpr std::string_view kStandardInput = "Standardeingabe";
constexpr std::string_view kJournalUnreadable =
    "Das Journal %s ist unvollst\xE4ndig oder besch\xE4" "digt";
constexpr std::string_view kBaseUnknown =
    "Die Fassung der Liste, auf die das Journal %s aufbaut, ist nicht bekannt";
constexpr std::string_view kBaseMissing = "Die Grundlage %s des Journals fehlt";
constexpr std::string_view kBaseChanged = "Die Grundlage %s passt nicht zum Journal";
constexpr std::string_view kDamageLeftOut =
    "Journal %s: Eintr\xE4ge nach einer besch\xE4" "digten Stelle sind ausgelassen";
constexpr std::string_view kNotFittingLeftOut =
    "Journal %s: %d von %d Eintr\xE4gen passen nicht zur Liste und sind ausgelassen";

std::string Shown(std::string_view path) {
    return path == "-" ? std::string(kStandardInput) : Utf8ToWin1252(path);
}

std::string ReadAll(TStream& stream) {
    std::string bytes;
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kPiece);
        const std::int64_t got = stream.Read(bytes.data() + at, static_cast<std::int64_t>(kPiece));
        bytes.resize(at + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
        if (got <= 0)
            return bytes;
    }
}

// The journal's base, read whole and checked against the state the journal names; none when
// the list started empty.
std::unique_ptr<TCommandInput> BaseInput(const TJournalContent& content, std::string_view path,
                                         TConsole& console) {
    using TKind = TListFileState::TKind;
    const TListFileState& base = content.Base;
    if (base.Kind == TKind::NoFile || (base.Kind == TKind::Unopened && !base.Loaded))
        return nullptr;
    if (base.Kind != TKind::Read || path == "-")
        throw Exception(FormatMessage(kBaseUnknown, Shown(path)));
    const std::string basePath = JournalBasePath(std::string(path));
    std::unique_ptr<TCommandInput> input;
    try {
        input = std::make_unique<TCommandInput>(basePath, console, TCommandInput::TReading::Whole);
    } catch (const EFOpenError&) {
        throw Exception(FormatMessage(kBaseMissing, Shown(basePath)));
    }
    if (input->Bytes().size() != base.Size || Crc32c(0, input->Bytes()) != base.Checksum)
        throw Exception(FormatMessage(kBaseChanged, Shown(basePath)));
    return input;
}

void LoadBase(TCommandInput* base, TForm1Tree& form) {
    if (!base)
        return;
    base->Stream().SetPosition(0);
    LoadRecordFromText(base->Stream(), form.ListView1);
}

// How many records, from the first, replay over the base without an edit that does not fit.
std::size_t FittingRecords(TCommandInput* base,
                           std::span<const std::string_view> records) {
    const auto fits = [&](std::size_t count) {
        TForm1Tree scratch;
        LoadBase(base, scratch);
        return ReplayListEdits(scratch.ListView1, records.first(count));
    };
    if (fits(records.size()))
        return records.size();
    // A prefix that fits is followed only by prefixes that fit, down to none.
    std::size_t fitting = 0;
    std::size_t failing = records.size();
    while (failing - fitting > 1) {
        const std::size_t middle = fitting + (failing - fitting) / 2;
        (fits(middle) ? fitting : failing) = middle;
    }
    return fitting;
}

} // namespace

bool IsJournalInput(TStream& stream) {
    const std::int64_t at = stream.Position();
    char start[kMagic.size()];
    const std::int64_t got = stream.Read(start, static_cast<std::int64_t>(sizeof start));
    stream.SetPosition(at);
    return got == static_cast<std::int64_t>(sizeof start) &&
           std::string_view(start, sizeof start) == kMagic;
}

void LoadJournalInput(TStream& stream, std::string_view path, TForm1Tree& form,
                      TConsole& console) {
    const std::string bytes = ReadAll(stream);
    const TJournalContent content = ParseJournal(bytes);
    if (content.Header != TJournalContent::THeader::Whole)
        throw Exception(FormatMessage(kJournalUnreadable, Shown(path)));
    const std::unique_ptr<TCommandInput> base = BaseInput(content, path, console);
    const std::span<const std::string_view> records(content.Edits);
    const std::size_t fitting = FittingRecords(base.get(), records);
    LoadBase(base.get(), form);
    ReplayListEdits(form.ListView1, records.first(fitting));
    if (content.Damaged)
        PrintNote(console, FormatMessage(kDamageLeftOut, Shown(path)));
    if (fitting < records.size())
        PrintNote(console, FormatMessage(kNotFittingLeftOut, Shown(path),
                                         static_cast<int>(records.size() - fitting),
                                         static_cast<int>(records.size())));
}
