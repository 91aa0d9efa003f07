/*
 * Keeps an ordered list of channel entries split into numbered parts. Each entry is a 16-bit word:
 * its low bits hold a channel (0 for an empty part), and kPartStart opens a new part. A zero word
 * is kept after the last entry, and the members bit set mirrors which channels occur. Append adds
 * entries and keeps members in step; Update rebuilds members after entries are removed in place.
 * Add decodes the compact word stream that BuildCompressedStream writes through StreamEntries,
 * where kMoreWords marks a range or a count of empty parts. StreamEntries also renders the same
 * runs as text for Log, and ZoOGIterator walks the entries in either direction, counting parts as
 * it passes part starts.
 */
#include "core/ZoOrderedGroup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/ZoLog.h"
#include "core/ZoOBufferStream.h"

namespace {

// An empty part is the part-start flag on channel 0.
constexpr std::uint16_t kEmptyPart = ZoOrderedGroup::kPartStart;

std::uint16_t ChannelOf(std::uint16_t word) { return word & ZoOrderedGroup::kChannelMask; }
bool StartsPart(std::uint16_t word) { return (word & ZoOrderedGroup::kPartStart) != 0; }

// One word in the stream's byte order.
void PutWord(ZoOBufferStream& stream, std::uint16_t word) {
    const std::uint8_t low = static_cast<std::uint8_t>(word & 0xFF);
    const std::uint8_t high = static_cast<std::uint8_t>(word >> 8);
    // The low byte comes first unless the stream swaps bytes.
    const std::uint8_t bytes[2] = {stream.swapBytes ? high : low, stream.swapBytes ? low : high};
    stream.Write(bytes, 2);
}

void PutText(ZoOBufferStream& stream, const char* label, std::int64_t value) {
    stream.WriteText(label);
    stream.WriteText(value);
}

} // namespace

ZoOrderedGroup::ZoOrderedGroup() { Clear(); }

ZoOrderedGroup::ZoOrderedGroup(const ZoChannelBits& bits) {
    Clear();
    AddParts(bits);
}

ZoOrderedGroup::ZoOrderedGroup(const std::uint16_t* stream, std::size_t length) {
    Clear();
    Add(stream, length);
}

bool ZoOrderedGroup::operator==(const ZoOrderedGroup& other) const {
    // members is derived from the entries, so comparing the count and the entries is enough.
    return count == other.count && std::memcmp(entries, other.entries, count * sizeof entries[0]) == 0;
}

void ZoOrderedGroup::Clear() {
    count = 0;
    entries[0] = 0;
    members.ClearAll();
}

bool ZoOrderedGroup::Append(std::uint16_t word) {
    // A full group refuses the word, and callers stop their loops on that false.
    if (IsFull()) return false;
    entries[count++] = word;
    entries[count] = 0;
    // Channel ch is bit ch - 1; an empty-part word sets no member.
    if (const std::uint16_t ch = ChannelOf(word)) members.Set(ch - 1, true);
    return true;
}

void ZoOrderedGroup::Update() {
    members.ClearAll();
    // The set is rebuilt from the entries themselves after a removal has compacted them.
    for (std::uint16_t i = 0; i < count; ++i) {
        if (const std::uint16_t ch = ChannelOf(entries[i])) members.Set(ch - 1, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Decoding

void ZoOrderedGroup::AddRange(std::uint16_t first, std::uint16_t last, std::uint16_t step, bool firstFlag,
                              bool restFlag) {
    // Both ends are channels 1..2000 and the step is at least 1, so every channel produced
    // lies between them and the loop ends.
    const int direction = first <= last ? 1 : -1;
    // AddRange(5, 1, 2, true, false) appends 5 with the part flag, then 3 and 1 without it; the
    // next value, -1, is past 1 and ends the loop.
    int ch = first;
    for (bool head = true; direction > 0 ? ch <= last : ch >= last; ch += direction * step, head = false) {
        const bool flag = head ? firstFlag : restFlag;
        // Stops at the first entry the full group refuses.
        if (!Append(static_cast<std::uint16_t>(ch | (flag ? kPartStart : 0)))) return;
    }
}

// Decodes until the words run out, a zero word appears or the group fills. A word without
// kMoreWords is one entry. A flagged empty part with kMoreWords is followed by a count of empty
// parts. Any other word with kMoreWords starts a range: the next word is the last channel with its
// part flag, and a third word holds the step when that one also has kMoreWords. For example, [2|M,
// 10|M, 4] gives 2, 6 and 10, and [3|M, 6] gives 3 to 6.
void ZoOrderedGroup::Add(const std::uint16_t* stream, std::size_t length) {
    if (!stream) return;
    std::size_t pos = 0;
    // The next word; false when the caller's words are used up.
    auto next = [&](std::uint16_t& word) {
        if (pos >= length) return false;
        word = stream[pos++];
        return true;
    };
    while (!IsFull()) {
        std::uint16_t word = 0;
        // A missing word or a zero word ends decoding.
        if (!next(word) || word == 0) return;
        const std::uint16_t ch = ChannelOf(word);
        const bool flag = StartsPart(word);
        if (!(word & kMoreWords)) {
            // One entry: an empty part, or a channel (one above the range is skipped).
            if (ch == 0 || ValidChannel(ch)) Append(word);
            continue;
        }
        if (ch == 0 && flag) {
            // A count of empty parts.
            std::uint16_t n = 0;
            // A stream that ends before the count stops decoding.
            if (!next(n)) return;
            // Empty parts are appended until the count is reached or the group fills.
            for (std::uint16_t k = 0; k < n && Append(kEmptyPart); ++k) {
            }
            continue;
        }
        std::uint16_t second = 0;
        if (!next(second) || second == 0) return;
        std::uint16_t step = 1;
        // A third word holding the step is read only when the second word carries kMoreWords;
        // otherwise the step is 1.
        if ((second & kMoreWords) && !next(step)) return;
        const std::uint16_t last = ChannelOf(second);
        // A range from or to channel 0, past channel 2000, or with the step 0 has no sound
        // reading: its words are passed over.
        if (!ValidChannel(ch) || !ValidChannel(last) || step == 0) continue;
        const bool restFlag = StartsPart(second);
        // When the later channels start parts, the first one does too, matching StreamEntries,
        // which joins such a run only when its first entry starts a part.
        AddRange(ch, last, step, flag || restFlag, restFlag);
    }
}

// ---------------------------------------------------------------------------------------------
// Appending

void ZoOrderedGroup::SetAll() {
    // Each channel from 1 to kMaxChannel becomes its own part.
    Clear();
    AddParts(1, kMaxChannel);
}

void ZoOrderedGroup::AddPart(std::uint16_t ch) {
    if (ValidChannel(ch)) Append(ch | kPartStart);
}

// AddParts(3, 1) appends 3, 2 and 1, each as a new part; the loop ends once b is reached or the
// group is full.
void ZoOrderedGroup::AddParts(std::uint16_t a, std::uint16_t b) {
    if (!ValidChannel(a) || !ValidChannel(b)) return;
    const int direction = a <= b ? 1 : -1;
    for (int ch = a;; ch += direction) {
        if (!Append(static_cast<std::uint16_t>(ch | kPartStart)) || ch == b) return;
    }
}

// Set bits are taken in the order FirstBit and NextBit give, bit i meaning channel i + 1, and each
// becomes its own part.
void ZoOrderedGroup::AddParts(const ZoChannelBits& bits) {
    for (int i = bits.FirstBit(); i >= 0; i = bits.NextBit(i)) {
        if (!Append(static_cast<std::uint16_t>((i + 1) | kPartStart))) return;
    }
}

// The channel joins the current part. In an empty group it opens the first part, and an empty last
// part is filled in place rather than followed.
void ZoOrderedGroup::AddChannel(std::uint16_t ch) {
    if (!ValidChannel(ch)) return;
    if (count == 0) {
        Append(ch | kPartStart);
    } else if (entries[count - 1] == kEmptyPart) {
        // The entry is written directly, bypassing Append, so the member bit is set here by hand.
        entries[count - 1] = ch | kPartStart;
        members.Set(ch - 1, true);
    } else {
        Append(ch);
    }
}

// AddChannel fills an empty part in place, so a following channel lands inside it.
void ZoOrderedGroup::AddEmptyPart() { Append(kEmptyPart); }

// The empty part opened first is filled by the first channel, putting every channel in one new
// part; with no bits set, an empty part remains.
void ZoOrderedGroup::AddChannels(const ZoChannelBits& bits) {
    AddEmptyPart();
    for (int i = bits.FirstBit(); i >= 0; i = bits.NextBit(i)) AddChannel(static_cast<std::uint16_t>(i + 1));
}

// Part numbers start at 1, so part 0 selects nothing.
void ZoOrderedGroup::AddOGPart(const ZoOrderedGroup& group, std::uint16_t part) {
    if (part == 0) return;
    // Collected first: the other group may be this one.
    std::vector<std::uint16_t> channels;
    ZoOGIterator it(group);
    while (it.Next()) {
        // Empty-part entries carry channel 0 and are skipped.
        if (it.Part() == part && it.Channel() != 0) channels.push_back(it.Channel());
    }
    for (std::uint16_t ch : channels) AddChannel(ch);
}

void ZoOrderedGroup::Add(const ZoOrderedGroup& group) {
    // Entries are read below the count taken here and written above it, so adding a group
    // to itself appends one copy.
    const std::uint16_t n = group.count;
    for (std::uint16_t i = 0; i < n; ++i) {
        if (!Append(group.entries[i])) return;
    }
}

// ---------------------------------------------------------------------------------------------
// Removing

void ZoOrderedGroup::Clear(const ZoChannelBits& bits, bool) {
    // An empty set returns before the entries and members are rewritten.
    if (bits.IsClear()) return;
    std::uint16_t kept = 0;
    bool pendingStart = false;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t word = entries[i];
        const std::uint16_t ch = ChannelOf(word);
        if (ch != 0 && bits.Get(ch - 1)) {
            pendingStart = pendingStart || StartsPart(word);
            continue;
        }
        if (pendingStart) word |= kPartStart;
        pendingStart = false;
        entries[kept++] = word;
    }
    count = kept;
    entries[count] = 0;
    // members still holds the removed channels until it is rebuilt here.
    Update();
}

void ZoOrderedGroup::Clear(std::uint16_t ch, bool unused) {
    ZoChannelBits bits;
    bits.Set(ch - 1, true);  // a bad channel is reported here and leaves the set empty
    Clear(bits, unused);
}

void ZoOrderedGroup::Clear(std::uint16_t a, std::uint16_t b, bool unused) {
    if (!ValidChannel(a) || !ValidChannel(b)) return;
    ZoChannelBits bits;
    bits.Set(a - 1, b - 1, true);
    Clear(bits, unused);
}

ZoOrderedGroup& ZoOrderedGroup::operator&=(const ZoChannelBits& bits) {
    // Removing the members outside bits keeps only the channels in bits, in their order and parts.
    Clear(members - bits);
    return *this;
}

ZoOrderedGroup& ZoOrderedGroup::operator|=(const ZoChannelBits& bits) {
    // Only channels not already present are added, each as its own part at the end.
    AddParts(bits - members);
    return *this;
}

ZoOrderedGroup& ZoOrderedGroup::operator^=(const ZoChannelBits& bits) {
    // The new channels are computed before Clear changes members; otherwise the ones just removed
    // would be added back.
    const ZoChannelBits added = bits - members;
    Clear(members & bits);
    AddParts(added);
    return *this;
}

void ZoOrderedGroup::Invert(std::uint16_t ch) {
    if (members.Get(ch - 1)) {  // a bad channel is reported here and is no member
        Clear(ch);
    } else {
        AddPart(ch);
    }
}

void ZoOrderedGroup::Invert(std::uint16_t a, std::uint16_t b) {
    if (!ValidChannel(a) || !ValidChannel(b)) return;
    ZoChannelBits range;
    range.Set(a - 1, b - 1, true);
    *this ^= range;
}

// ---------------------------------------------------------------------------------------------
// Queries

std::uint16_t ZoOrderedGroup::FindChannel(std::uint16_t ch) const {
    // A channel that is absent, and channel 0, both give the count.
    if (ch == 0) return count;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (ChannelOf(entries[i]) == ch) return i;
    }
    return count;
}

std::uint16_t ZoOrderedGroup::GetMaxPart() const {
    // Parts are counted by their start flags, empty parts included.
    return static_cast<std::uint16_t>(std::count_if(entries, entries + count, StartsPart));
}

std::uint16_t ZoOrderedGroup::GetChannelPart(std::uint16_t ch) const {
    // Parts are numbered from 1 and 0 means not found: with 1P, 2, 3P, channel 2 is in part 1 and
    // channel 3 in part 2.
    if (ch == 0) return 0;
    std::uint16_t part = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (StartsPart(entries[i])) ++part;
        if (ChannelOf(entries[i]) == ch) return part;
    }
    return 0;
}

std::uint16_t ZoOrderedGroup::CountChannels() const {
    return static_cast<std::uint16_t>(
        std::count_if(entries, entries + count, [](std::uint16_t w) { return ChannelOf(w) != 0; }));
}

std::uint16_t ZoOrderedGroup::FirstChannel() const {
    for (std::uint16_t i = 0; i < count; ++i) {
        if (const std::uint16_t ch = ChannelOf(entries[i])) return ch;
    }
    return 0;
}

std::uint16_t ZoOrderedGroup::LastChannel() const {
    for (std::uint16_t i = count; i > 0; --i) {
        if (const std::uint16_t ch = ChannelOf(entries[i - 1])) return ch;
    }
    return 0;
}

std::uint16_t ZoOrderedGroup::NextChannel(std::uint16_t ch) const {
    const std::uint16_t i = FindChannel(ch);
    // Gives 0 when ch is absent, is the last entry, or is followed by an empty part.
    return i + 1 < count ? ChannelOf(entries[i + 1]) : 0;
}

std::uint16_t ZoOrderedGroup::PrevChannel(std::uint16_t ch) const {
    const std::uint16_t i = FindChannel(ch);
    // Gives 0 when ch is absent, is the first entry, or is preceded by an empty part.
    return i < count && i > 0 ? ChannelOf(entries[i - 1]) : 0;
}

// True only when the whole group is channel 1 as its single part.
bool ZoOrderedGroup::Sanity() const { return count == 1 && entries[0] == (1 | kPartStart); }

// ---------------------------------------------------------------------------------------------
// Encoding and text

void ZoOrderedGroup::BuildCompressedStream(ZoOBufferStream& stream) const {
    // Each call writes one run and moves the index past it; the closing zero word is what Add
    // stops on.
    CompressContext context;
    while (context.index < count) StreamEntries(context, stream);
    PutWord(stream, 0);
}

void ZoOrderedGroup::StreamEntries(CompressContext& context, ZoOBufferStream& stream) const {
    const std::uint16_t i = context.index;
    if (i >= count) return;
    const std::uint16_t word = entries[i];

    // One or two empty parts are written as single words, which is no longer than a marker and a
    // count; five empty parts become [P|M, 5].
    if (word == kEmptyPart) {
        std::uint16_t k = 1;
        while (i + k < count && entries[i + k] == kEmptyPart) ++k;
        if (context.text) {
            // Text such as " P 3-7" gives the part numbers the run covers.
            PutText(stream, " P ", context.part + 1);
            if (k > 1) PutText(stream, "-", context.part + k);
        } else if (k <= 2) {
            for (std::uint16_t n = 0; n < k; ++n) PutWord(stream, kEmptyPart);
        } else {
            PutWord(stream, kEmptyPart | kMoreWords);
            PutWord(stream, k);
        }
        context.part = static_cast<std::uint16_t>(context.part + k);
        context.index = static_cast<std::uint16_t>(i + k);
        return;
    }

    // A run: entries holding channels that step by s, all with the part flag F of the second
    // entry (which starts a part only when the first does, and then only by a step of 1).
    // A step of 0 never joins, so equal channels stay single entries.
    const std::uint16_t first = ChannelOf(word);
    const bool firstStarts = StartsPart(word);
    std::uint16_t k = 1;
    int step = 0;
    bool restStarts = false;
    if (i + 1 < count) {
        const std::uint16_t second = entries[i + 1];
        const int s = ChannelOf(second) - first;
        const bool f = StartsPart(second);
        // The decoder gives the first entry a start whenever the rest have one, so such a run
        // requires that the first starts too. The three-word form writes the last channel without
        // a part flag, so flagged runs need a step of 1 or -1. Entries 1P, 2P, 3P therefore form
        // one run.
        if (ChannelOf(second) != 0 && (!f || firstStarts) && s != 0 && (!f || s == 1 || s == -1)) {
            k = 2;
            step = s;
            restStarts = f;
        }
    }
    if (k == 2) {
        while (i + k < count) {
            const std::uint16_t w = entries[i + k];
            // The run ends at an empty part, at a change of step, or at a change of part flag.
            if (ChannelOf(w) == 0 || ChannelOf(w) - ChannelOf(entries[i + k - 1]) != step ||
                StartsPart(w) != restStarts) {
                break;
            }
            ++k;
        }
    }
    const std::uint16_t last = ChannelOf(entries[i + k - 1]);
    const int size = step < 0 ? -step : step;

    if (context.text) {
        if (firstStarts) {
            PutText(stream, " P ", context.part + 1);
            if (restStarts) PutText(stream, "-", context.part + k);
        }
        PutText(stream, " C ", first);
        if (k > 1) {
            PutText(stream, "-", last);
            if (size != 1) PutText(stream, " by ", size);
        }
    } else if (k == 1 || (k == 2 && size != 1)) {
        PutWord(stream, word);
        if (k == 2) PutWord(stream, last);
    } else if (size == 1) {
        PutWord(stream, word | kMoreWords);
        // 1P, 2P, 3P becomes [1|P|M, 3|P], which Add reads back as three parts.
        PutWord(stream, last | (restStarts ? kPartStart : 0));
    } else {
        PutWord(stream, word | kMoreWords);
        PutWord(stream, last | kMoreWords);
        // 2, 4, 6 becomes [2|M, 6|M, 2]; for a falling run the step is written as a size, and Add
        // takes the direction from the two ends.
        PutWord(stream, static_cast<std::uint16_t>(size));
    }
    // Each entry flagged as a start adds a part: 1P, 2P, 3P adds 3.
    const std::uint16_t starts = static_cast<std::uint16_t>((firstStarts ? 1 : 0) + (restStarts ? k - 1 : 0));
    context.part = static_cast<std::uint16_t>(context.part + starts);
    context.index = static_cast<std::uint16_t>(i + k);
}

void ZoOrderedGroup::Log(std::uint8_t level, const char* title) const {
    // The stream starts with room for 100 bytes and grows as runs are appended.
    ZoOBufferStream text(100);
    auto emit = [&] {
        // The buffer has no terminator, so the line is cut at the position.
        const std::string line(reinterpret_cast<const char*>(text.GetBuffer()), text.GetPosition());
        ZoLog::Log(level, line.c_str());
        text.Reset();
    };
    text.WriteText(title);
    CompressContext context;
    context.text = true;
    while (context.index < count) {
        StreamEntries(context, text);
        // A line ends after the run that carries it past 80 characters, so a line can exceed 80 by
        // one run's text.
        if (text.GetPosition() > 80) emit();
    }
    if (text.GetPosition() > 0) emit();
}

// ---------------------------------------------------------------------------------------------
// Iterator

ZoOGIterator::ZoOGIterator(const ZoOrderedGroup& g) : group(g) { Reset(); }

void ZoOGIterator::Reset() {
    // An index equal to the count is the reset state, lying both before the first entry and after
    // the last.
    index = group.GetCount();
    part = 0;
}

bool ZoOGIterator::Next() {
    const std::uint16_t n = group.GetCount();
    // From the reset state the walk starts at entry 0; otherwise it moves one entry on.
    index = index >= n ? 0 : static_cast<std::uint16_t>(index + 1);
    if (index >= n) {
        Reset();
        return false;
    }
    // The part number rises on entering an entry that starts a part.
    if (StartsPart(group.GetEntry(index))) ++part;
    return true;
}

bool ZoOGIterator::Prev() {
    const std::uint16_t n = group.GetCount();
    if (index >= n) {
        if (n == 0) return false;
        index = static_cast<std::uint16_t>(n - 1);
        // Going back from the reset state starts at the last entry, in the last part.
        part = group.GetMaxPart();
        return true;
    }
    // Leaving an entry that starts a part steps the part number back before the index moves.
    if (StartsPart(group.GetEntry(index))) --part;
    if (index == 0) {
        // Going back past the first entry returns to the reset state.
        Reset();
        return false;
    }
    --index;
    return true;
}

std::uint16_t ZoOGIterator::Channel() const { return ChannelOf(group.GetEntry(index)); }
