#include "core/ItemBlockRescue.h"

#include "components/ItemBlockLayout.h"
#include "components/TListView.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>

using namespace ItemBlockLayout;

namespace {

// What an entry's numbers can be: an image index of a small image list (the program's list
// has none, and its entries hold 0) or one of the two codes below 0, state and overlay
// indexes of the small state images, and a count of sub-items that a list with six columns
// does not come near. The image index stays below 32, the first byte of printable text:
// a record read one byte too early, its first byte the last of a text, does not fit.
constexpr std::int32_t kLowestImageIndex = -2;
constexpr std::int32_t kHighestImageIndex = 31;
constexpr std::int32_t kHighestStateIndex = 15;
constexpr std::int32_t kMostSubItems = 64;
constexpr std::int16_t kHighestSubItemImage = 255;

class TRescuer {
public:
    TRescuer(std::string_view block, std::span<const std::int64_t> breaks,
             std::span<const std::int64_t> unknown, std::int64_t limit, bool cutShort)
        : m_data(reinterpret_cast<const unsigned char*>(block.data())), m_limit(limit),
          m_breaks(breaks), m_unknown(unknown), m_cutShort(cutShort) {}

    // A byte of [from, to) is one whose value is unknown.
    bool HasUnknown(std::int64_t from, std::int64_t to) const {
        const auto first = std::lower_bound(m_unknown.begin(), m_unknown.end(), from);
        return first != m_unknown.end() && *first < to;
    }

    // Where the run of bytes that holds offset p ends: the next break, or the limit.
    std::int64_t RunEnd(std::int64_t p) const {
        const auto next = std::upper_bound(m_breaks.begin(), m_breaks.end(), p);
        return next == m_breaks.end() ? m_limit : std::min(*next, m_limit);
    }

    bool NumbersPlausible(std::int64_t p) const {
        const unsigned char* record = m_data + p;
        const std::int32_t image = LoadInt32(record), state = LoadInt32(record + 4),
                           overlay = LoadInt32(record + 8), subItems = LoadInt32(record + 12);
        return image >= kLowestImageIndex && image <= kHighestImageIndex && state >= -1 &&
               state <= kHighestStateIndex && overlay >= -1 && overlay <= kHighestStateIndex &&
               subItems >= 0 && subItems <= kMostSubItems;
    }

    // No text of the whole record at p holds a zero byte (the numbers around texts do).
    bool TextsPlausible(std::int64_t p, std::int64_t end) const {
        const unsigned char* at = m_data + p + kRecordFieldsSize;
        const unsigned char* stop = m_data + end;
        while (at < stop) {
            const unsigned char* text = at + 1;
            if (std::find(text, text + *at, 0) != text + *at)
                return false;
            at = text + *at;
        }
        return true;
    }

    // A whole record at p within its run, with plausible numbers and texts.
    TRecordExtent Good(std::int64_t p) const {
        TRecordExtent record = DecodeRecord(m_data, p, RunEnd(p));
        record.Whole = record.Whole && !HasUnknown(p, record.End) && NumbersPlausible(p) &&
                       TextsPlausible(p, record.End);
        return record;
    }

    // From p to the limit, the sub-item image section: 2 bytes each, one at least for each
    // of the sub-items of the entries taken (exactly one when nothing was lost), each an
    // index of a small image list or -1. Where bytes are missing after p (a break, or the
    // bytes cut short), only the values that are there are looked at.
    bool ImageTail(std::int64_t p, std::int64_t subItems, bool exact) const {
        if (p > m_limit)
            return false;
        const std::int64_t end = RunEnd(p);
        const std::int64_t values = (m_limit - p) / kImageSize;
        if (end == m_limit && !m_cutShort &&
            ((m_limit - p) % kImageSize != 0 || values < subItems || (exact && values != subItems)))
            return false;
        for (std::int64_t q = p; q + kImageSize <= end; q += kImageSize) {
            if (HasUnknown(q, q + kImageSize))
                continue;
            const std::int16_t image = LoadLittleEndian<std::int16_t>(m_data + q);
            if (image < -1 || image > kHighestSubItemImage)
                return false;
        }
        return true;
    }

    // Nothing at p says that no record begins there: the run ends, or the numbers that are
    // there (as far as the run goes) fit a record's start and, where the record is whole in
    // its run, its texts do. Numbers with an unknown byte say nothing.
    bool Consistent(std::int64_t p) const {
        const std::int64_t end = RunEnd(p);
        // Where bytes are missing, what follows is not what began there.
        if (p >= end || std::binary_search(m_breaks.begin(), m_breaks.end(), p))
            return true;
        // Each of the four numbers that lies whole before the run's end, and is known.
        const std::int32_t lowest[] = {kLowestImageIndex, -1, -1, 0};
        const std::int32_t highest[] = {kHighestImageIndex, kHighestStateIndex, kHighestStateIndex,
                                        kMostSubItems};
        for (int k = 0; k < 4; ++k) {
            const std::int64_t at = p + 4 * k;
            if (at + 4 > end)
                return true;
            const std::int32_t value = LoadInt32(m_data + at);
            if (!HasUnknown(at, at + 4) && (value < lowest[k] || value > highest[k]))
                return false;
        }
        if (p + kRecordFieldsSize > end || HasUnknown(p, p + kRecordFieldsSize))
            return true;
        const TRecordExtent record = DecodeRecord(m_data, p, end);
        return !record.Whole || HasUnknown(p, record.End) || TextsPlausible(p, record.End);
    }

    // The next offset from p on where a whole record begins that the next one, or the
    // image section, follows right away; -1 when there is none.
    std::int64_t Resynchronise(std::int64_t p, std::int64_t subItems) const {
        for (; p + kRecordFieldsSize + 1 <= m_limit; ++p) {
            const TRecordExtent record = Good(p);
            if (record.Whole && (Good(record.End).Whole ||
                                 ImageTail(record.End, subItems + record.SubItemCount, false)))
                return p;
        }
        return -1;
    }

private:
    const unsigned char* m_data;
    std::int64_t m_limit;
    std::span<const std::int64_t> m_breaks;
    std::span<const std::int64_t> m_unknown;
    bool m_cutShort;
};

// The entries found in a block: where each record begins, and the image section.
struct TScan {
    TItemBlockRescue Result;
    std::vector<std::int64_t> Starts;
    std::int64_t ImagesAt = 0;
    std::int64_t ImagesHeld = 0;
    std::int64_t SubItems = 0; // of the entries taken
};

// Where a reading goes on from an earlier one that took these records in a row, without a
// gap, and would have read the next at At.
struct TResume {
    std::span<const std::int64_t> Starts;
    std::int64_t At = kHeaderSize;
};

// Reads the records as the damage lets it. With stopAt, the reading ends at the first
// record from that offset on, with what it found up to there.
TScan Scan(std::string_view block, std::span<const std::int64_t> breaks,
           std::span<const std::int64_t> unknown, bool cutShort,
           std::int64_t stopAt = std::numeric_limits<std::int64_t>::max(),
           const TResume& resume = {}) {
    TScan scan;
    TItemBlockRescue& result = scan.Result;
    const auto* data = reinterpret_cast<const unsigned char*>(block.data());
    const auto given = static_cast<std::int64_t>(block.size());
    const bool headerBroken = !breaks.empty() && breaks.front() < kHeaderSize;
    const bool headerWhole = !headerBroken && (unknown.empty() || unknown.front() >= kHeaderSize);
    if (given < kHeaderSize && !headerBroken) {
        result.HeaderCut = true;
        return scan;
    }
    // A damaged header says nothing: the bytes given bound the block, the entries are
    // counted as found.
    const std::int32_t size = headerWhole ? LoadInt32(data) : 0;
    const std::int64_t limit = size >= kHeaderSize && size <= given ? size : given;
    result.CountKnown = headerWhole;
    result.Count = headerWhole ? LoadInt32(data + 4) : 0;
    const std::int32_t expected =
        headerWhole ? std::max(result.Count, 0) : std::numeric_limits<std::int32_t>::max();
    const TRescuer rescuer(block, breaks, unknown, limit, cutShort);
    const bool lostInside = !cutShort && breaks.empty() && size > given;

    std::vector<std::int64_t>& starts = scan.Starts;
    std::int64_t subItemTotal = 0;
    std::int64_t p = kHeaderSize;
    bool imagesReached = false;
    if (!headerWhole) {
        p = rescuer.Resynchronise(headerBroken ? breaks.front() : kHeaderSize, 0);
        result.Gaps.push_back({0, p});
    } else if (!resume.Starts.empty()) {
        starts.assign(resume.Starts.begin(), resume.Starts.end());
        for (const std::int64_t start : starts)
            subItemTotal += std::max(LoadInt32(data + start + 12), 0);
        p = resume.At;
    }
    // Each gap loses one entry at least: the entries taken and lost never pass Count, so
    // that no record is taken from bytes that hold none.
    const auto accounted = [&] {
        return static_cast<std::int64_t>(starts.size() + result.Gaps.size());
    };
    while (p >= 0 && accounted() < expected && p < limit) {
        if (p >= stopAt) {
            result.EntriesRead = static_cast<int>(starts.size());
            return scan;
        }
        const TRecordExtent record = rescuer.Good(p);
        const bool last = accounted() + 1 == expected;
        const std::int64_t subItems = subItemTotal + record.SubItemCount;
        // The last record ends where the image section begins, which holds exactly one value
        // per sub-item when nothing was lost. Bytes missing inside a block that was read
        // whole (a lost line) may lie in the last record as well as in the image section
        // after it: the last record is whole only when that section is. Any other ends where
        // the next begins, or where the image section does when entries named are missing.
        const bool exact = headerWhole && result.Gaps.empty() && !lostInside;
        const bool followed =
            last ? (record.End == rescuer.RunEnd(p) && !lostInside) ||
                       (rescuer.ImageTail(record.End, subItems, exact) &&
                        (!lostInside || limit - record.End == kImageSize * subItems))
                 : rescuer.Consistent(record.End) || rescuer.ImageTail(record.End, subItems, false);
        if (record.Whole && followed) {
            starts.push_back(p);
            subItemTotal += record.SubItemCount;
            p = record.End;
            continue;
        }
        // Past damage, the image section ends the entries: what is missing was lost in the
        // gaps. (Before a break, a few values that read as images say nothing.)
        if ((!headerWhole || !result.Gaps.empty()) && rescuer.RunEnd(p) == limit &&
            rescuer.ImageTail(p, subItemTotal, false)) {
            imagesReached = true;
            break;
        }
        const std::int64_t next = rescuer.Resynchronise(p + 1, subItemTotal);
        result.Gaps.push_back({p, next});
        p = next;
    }
    if (p >= 0 && !imagesReached && accounted() < expected && headerWhole)
        result.Gaps.push_back({p, -1}); // the bytes end before the entries do
    result.EntriesRead = static_cast<int>(starts.size());

    // The image section follows the last record of a block whose records were all read in
    // one run, when the block's Size says that more follows (also where the bytes end).
    std::int64_t imagesHeld = 0;
    const std::int64_t declaredEnd = size >= kHeaderSize ? size : given;
    if (result.Gaps.empty() && headerWhole && p >= 0 && p < declaredEnd) {
        // Up to a break: what follows one would give the sub-items images not theirs.
        const std::int64_t imagesEnd = rescuer.RunEnd(p);
        imagesHeld = ImagesHeld(p, imagesEnd, subItemTotal);
        if (imagesHeld < subItemTotal) {
            result.ImagesMissing = subItemTotal - imagesHeld;
            result.ImagesCutAt = imagesEnd;
        }
    }

    scan.SubItems = subItemTotal;
    scan.ImagesAt = std::max<std::int64_t>(p, 0);
    scan.ImagesHeld = imagesHeld;
    return scan;
}

// The file writes the block's digits 32 bytes a line.
constexpr std::int64_t kLineBytes = 32;
// How far around the first damage found a lost line is looked for, and how many places of
// a doubled line are tried: bounds that keep a large block's rescue near one reading.
constexpr std::int64_t kLostLineWindow = 64 * kLineBytes;
constexpr int kMostDoubledTrials = 8;
// More than a record's reading looks ahead: its texts and those of the next record.
constexpr std::int64_t kResumeMargin = 2 * (kRecordFieldsSize + 65 * 256);

// A line doubled whole: the block has one line more than its Size says. Each place where
// a line is followed by a copy of itself (the first of a run of such) is tried without the
// copy; the first that gives a block that reads whole is taken.
std::optional<std::pair<std::string, TScan>> WithoutDoubledLine(std::string_view block) {
    const auto line = [&](std::int64_t from) {
        return block.substr(static_cast<std::size_t>(from), kLineBytes);
    };
    int trials = 0;
    for (std::int64_t at = kLineBytes;
         at + kLineBytes <= static_cast<std::int64_t>(block.size()) && trials < kMostDoubledTrials;
         at += kLineBytes) {
        if (line(at) != line(at - kLineBytes) ||
            (at >= 2 * kLineBytes && line(at - kLineBytes) == line(at - 2 * kLineBytes)))
            continue;
        ++trials;
        std::string repaired(block);
        repaired.erase(static_cast<std::size_t>(at), kLineBytes);
        TScan scan = Scan(repaired, {}, {}, false);
        const TItemBlockRescue& read = scan.Result;
        if (!read.HeaderCut && read.Gaps.empty() && read.EntriesRead == read.Count &&
            read.ImagesMissing == 0) {
            scan.Result.LineDoubledAt = at;
            return std::pair{std::move(repaired), std::move(scan)};
        }
    }
    return std::nullopt;
}

// A line lost whole: the block has one line less than its Size says. The bytes before the
// lost line are in place, so its bytes went missing at a multiple of 32, at or after the
// record where the reading without a break first failed. Each such place from there on,
// up to a window past it, is tried as a break, read up to a little past the window. The
// one taken reads the most entries with the fewest gaps; of several alike, the first, which
// takes no entry across a later line. Where the next places give the same entries, the line
// may have been lost at any of them.
std::optional<TScan> WithLostLine(std::string_view block, std::span<const std::int64_t> unknown,
                                  const TScan& plain) {
    const auto given = static_cast<std::int64_t>(block.size());
    const std::int64_t size = given + kLineBytes;
    const std::int64_t failed =
        plain.Result.Gaps.empty() ? plain.ImagesAt : plain.Result.Gaps.front().From;
    const std::int64_t horizon = failed + 2 * kLostLineWindow;
    // Up to well before the first place tried, every reading takes what the plain one took.
    const std::int64_t from = std::max(kLineBytes, failed / kLineBytes * kLineBytes);
    const auto same = static_cast<std::size_t>(
        std::lower_bound(plain.Starts.begin(), plain.Starts.end(), from - kResumeMargin) -
        plain.Starts.begin());
    const TResume resume{std::span(plain.Starts).first(same),
                         same < plain.Starts.size() ? plain.Starts[same] : plain.ImagesAt};
    std::pair<int, int> best{-1, 0};
    std::int64_t bestAt = -1, bestUpTo = -1;
    std::vector<std::int64_t> bestStarts;
    const std::int64_t to = std::min(given, failed + kLostLineWindow / 2);
    for (std::int64_t at = from; at <= to; at += kLineBytes) {
        const std::int64_t breaks[] = {at};
        const TScan scan = Scan(block, breaks, unknown, false, horizon, resume);
        const TItemBlockRescue& read = scan.Result;
        // Every entry read and the line lost after them, in the image section: that section
        // then lacks exactly the line's bytes.
        if (read.Gaps.empty() && read.EntriesRead == read.Count && at >= scan.ImagesAt &&
            size != scan.ImagesAt + kImageSize * scan.SubItems)
            continue;
        const std::pair<int, int> score{read.EntriesRead, -static_cast<int>(read.Gaps.size())};
        if (score > best) {
            best = score;
            bestAt = bestUpTo = at;
            bestStarts = scan.Starts;
        } else if (score == best && bestUpTo + kLineBytes == at && scan.Starts == bestStarts) {
            bestUpTo = at;
        }
    }
    if (bestAt < 0)
        return std::nullopt;
    const std::int64_t breaks[] = {bestAt};
    TScan scan =
        Scan(block, breaks, unknown, false, std::numeric_limits<std::int64_t>::max(), resume);
    scan.Result.LineLostAt = bestAt;
    scan.Result.LineLostUpTo = bestUpTo;
    return scan;
}

} // namespace

TItemBlockRescue RescueItemBlock(std::string_view block, const TItemBlockDamage& damage,
                                 TListView& list) {
    TScan scan = Scan(block, damage.Breaks, damage.Unknown, damage.CutShort);
    std::string repaired;
    const auto given = static_cast<std::int64_t>(block.size());
    if (damage.WholeLines && damage.Breaks.empty() && !damage.CutShort && given >= kHeaderSize &&
        (damage.Unknown.empty() || damage.Unknown.front() >= kHeaderSize)) {
        const std::int64_t size = LoadInt32(reinterpret_cast<const unsigned char*>(block.data()));
        if (given == size + kLineBytes && damage.Unknown.empty()) {
            if (auto found = WithoutDoubledLine(block)) {
                repaired = std::move(found->first);
                scan = std::move(found->second);
                block = repaired;
            }
        } else if (given + kLineBytes == size) {
            if (auto found = WithLostLine(block, damage.Unknown, scan))
                scan = std::move(*found);
            // Lost among the sub-item images, after every entry: the values after it belong
            // to the last sub-items. The lost ones are -1, as the file's own are.
            const TItemBlockRescue& read = scan.Result;
            if (read.LineLostAt >= scan.ImagesAt && read.Gaps.empty() &&
                read.EntriesRead == read.Count) {
                const auto at = static_cast<std::size_t>(read.LineLostAt);
                repaired = std::string(block.substr(0, at)) + std::string(kLineBytes, '\xFF') +
                           std::string(block.substr(at));
                std::vector<std::int64_t> unknown(damage.Unknown.begin(), damage.Unknown.end());
                for (std::int64_t& offset : unknown)
                    offset += offset >= read.LineLostAt ? kLineBytes : 0;
                TScan whole = Scan(repaired, {}, unknown, false);
                if (whole.Result.Gaps.empty() && whole.Result.EntriesRead == read.Count &&
                    whole.Result.ImagesMissing == 0) {
                    whole.Result.LineLostAt = read.LineLostAt;
                    whole.Result.LineLostUpTo = read.LineLostUpTo;
                    whole.Result.ImagesMissing = kLineBytes / kImageSize;
                    whole.Result.ImagesCutAt = read.LineLostAt;
                    scan = std::move(whole);
                    block = repaired;
                }
            }
        }
    }

    const auto* data = reinterpret_cast<const unsigned char*>(block.data());
    TEntryDecoder entries(data, scan.ImagesAt, scan.ImagesHeld);
    list.ReserveItems(scan.Result.EntriesRead);
    for (const std::int64_t start : scan.Starts) {
        entries.SetOffset(start);
        list.AppendItem(entries.Next());
    }
    return scan.Result;
}
