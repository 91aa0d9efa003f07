#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ZoChannelBits.h"

class ZoOBufferStream;

// An ordered list of console channels (1 to 2000) divided into numbered parts. Unlike a
// channel set it keeps the order in which channels were added and may hold a channel more
// than once.
//
// Each entry is a 16-bit word: bits 0-13 the channel, bit 15 set on an entry that starts a
// new part, bit 14 always clear. The word 0x8000 (a part start without a channel) is an empty
// part. Parts are numbered from 1 in the order of their first entries; entries before the
// first part start (possible only in a group read from a stream) are in part 0. The group
// holds at most 3999 entries ("full"); appending operations stop there, and the word after the
// last entry is always 0. The members set holds exactly the channels that occur.
//
// Compressed stream: items of 16-bit words ended by the word 0. The first word of an item has
// the channel in bits 0-13 (0 for empty parts), the part flag of the item's first entry in
// bit 15, and bit 14 set when more words follow:
//   0x8000              one empty part
//   0xC000 n            n empty parts
//   c                   one entry c (a part start with bit 15)
//   c|0x4000 e|0x8000   c to e by 1 (either way), every entry starting its own part
//   c|0x4000 e          c to e by 1 (either way); only the first entry takes c's part flag
//   c|0x4000 e|0x4000 s as the previous form, stepping by s
//   c|0x4000 0          the stream ends
// A range ends at its last channel that does not pass e. Runs of equal channels are written
// entry by entry, so no stream this class writes has the step 0.
//
// Reading a stream is bounded by the words the caller gives. A malformed item is skipped:
// a range whose end is channel 0 or whose step is 0, a channel above 2000 (a single word, or
// either end of a range) and a range starting at channel 0 store nothing. No entry with
// channel 0 other than an empty part is ever stored.
class ZoOrderedGroup {
public:
    static constexpr std::uint16_t kMaxChannel = 2000;
    static constexpr std::uint16_t kMaxEntries = 3999;
    static constexpr std::uint16_t kPartStart = 0x8000;
    static constexpr std::uint16_t kMoreWords = 0x4000;
    static constexpr std::uint16_t kChannelMask = 0x3FFF;

    // The state of one pass over the entries: the part number reached, the next entry, and
    // whether text is written instead of words.
    struct CompressContext {
        std::uint16_t part = 0;
        std::uint16_t index = 0;
        bool text = false;
    };

    ZoOrderedGroup();
    // Every member of the set in ascending order, each in a part of its own.
    explicit ZoOrderedGroup(const ZoChannelBits& bits);
    // An empty group followed by Add(stream, length).
    ZoOrderedGroup(const std::uint16_t* stream, std::size_t length);
    ZoOrderedGroup(const ZoOrderedGroup& other) = default;
    // Copies the entries, the count and the members.
    ZoOrderedGroup& operator=(const ZoOrderedGroup& other) = default;

    // Equal counts and equal entries (the members are not compared).
    bool operator==(const ZoOrderedGroup& other) const;

    void Clear();
    // Appends the entries decoded from a compressed stream of words in the machine's order,
    // reading at most `length` words (running out of words ends the stream like the word 0).
    // Every channel appended becomes a member; appending stops when the group is full.
    void Add(const std::uint16_t* stream, std::size_t length);

    const ZoChannelBits& GetBits() const { return members; }
    // Rebuilds the members set from the entries.
    void Update();
    // Channels 1 to 2000, each in a part of its own (after clearing the group).
    void SetAll();

    // Appending. A channel of 0 or above 2000 appends nothing.
    // ch as a new part; nothing when the group is full.
    void AddPart(std::uint16_t ch);
    // Every channel from a to b inclusive (either direction), each as a new part, until full.
    void AddParts(std::uint16_t a, std::uint16_t b);
    // Every member of the set in ascending order, each as a new part, until full.
    void AddParts(const ZoChannelBits& bits);
    // ch into the last part: an empty group gets ch as a part start; a last entry that is an
    // empty part becomes ch starting the part (also in a full group); otherwise ch is
    // appended without the part flag unless the group is full.
    void AddChannel(std::uint16_t ch);
    void AddEmptyPart();
    // An empty part, then AddChannel for every member of the set in ascending order.
    void AddChannels(const ZoChannelBits& bits);
    // AddChannel for each channel of that part of another group, in its order; nothing for
    // part 0.
    void AddOGPart(const ZoOrderedGroup& group, std::uint16_t part);
    // All entries of the other group as they are (part flags and empty parts included), until full.
    void Add(const ZoOrderedGroup& group);

    // Removing. Entries holding a removed channel are dropped; the part flag of a dropped
    // entry passes on to the entry after it (and on, if that one is dropped too). Empty parts
    // stay. The flag argument has no effect.
    void Clear(const ZoChannelBits& bits, bool unused = false);
    // One channel; a channel of 0 or above 2000 changes nothing and is reported by the
    // members set as a bad index.
    void Clear(std::uint16_t ch, bool unused = false);
    // Every channel from min(a, b) to max(a, b); nothing when either is 0 or above 2000.
    void Clear(std::uint16_t a, std::uint16_t b, bool unused = false);

    // Removes every channel that is not in the set.
    ZoOrderedGroup& operator&=(const ZoChannelBits& bits);
    // Appends, each as a new part, every channel of the set that is not yet a member.
    ZoOrderedGroup& operator|=(const ZoChannelBits& bits);
    // Removes the members that are in the set, then appends the set's other channels as parts.
    ZoOrderedGroup& operator^=(const ZoChannelBits& bits);
    // Removes ch when it is a member, else appends it as a new part. A channel of 0 or above
    // 2000 changes nothing (the members set reports the bad index).
    void Invert(std::uint16_t ch);
    // For every channel from min(a, b) to max(a, b): members are removed, the others appended
    // each as a new part in ascending order. Nothing when a or b is 0 or above 2000.
    void Invert(std::uint16_t a, std::uint16_t b);

    // Queries.
    std::uint16_t GetCount() const { return count; }
    // The entry word at index (0 at or past the count).
    std::uint16_t GetEntry(std::uint16_t index) const { return index < count ? entries[index] : 0; }
    bool IsFull() const { return count >= kMaxEntries; }
    // The number of part-starting entries (empty parts included).
    std::uint16_t GetMaxPart() const;
    // The part number of the first entry holding ch; 0 when ch is not in the group.
    std::uint16_t GetChannelPart(std::uint16_t ch) const;
    // The number of entries that hold a channel.
    std::uint16_t CountChannels() const;
    // The channel of the first, last entry that holds one; 0 when none.
    std::uint16_t FirstChannel() const;
    std::uint16_t LastChannel() const;
    // The channel of the entry after, before the first entry holding ch; 0 when that entry
    // is an empty part or does not exist, or ch is not in the group.
    std::uint16_t NextChannel(std::uint16_t ch) const;
    std::uint16_t PrevChannel(std::uint16_t ch) const;
    // True exactly when the group holds one entry: channel 1 starting a part.
    bool Sanity() const;

    // Writes the compressed stream: every item, then the word 0, in the stream's byte order
    // (little-endian, big-endian when it swaps).
    void BuildCompressedStream(ZoOBufferStream& stream) const;
    // Writes the one item that starts at the context's index, as words or as text, and
    // moves the context past it. Nothing at or past the count.
    void StreamEntries(CompressContext& context, ZoOBufferStream& stream) const;
    // Writes the group to the system log as text: the title, then per item " P " and the
    // part numbers, " C " and the channels, " by " and the step; a line is logged once it is
    // longer than 80 characters, and what remains at the end as a last line.
    void Log(std::uint8_t level, const char* title) const;

private:
    // Appends one entry word, keeping the closing 0 and the members; false when full.
    bool Append(std::uint16_t word);
    // The index of the first entry holding ch; count when none.
    std::uint16_t FindChannel(std::uint16_t ch) const;
    static bool ValidChannel(std::uint16_t ch) { return ch >= 1 && ch <= kMaxChannel; }
    // Decodes one range item, appending its entries.
    void AddRange(std::uint16_t first, std::uint16_t last, std::uint16_t step, bool firstFlag, bool restFlag);

    std::uint16_t entries[kMaxEntries + 1];
    std::uint16_t count = 0;
    ZoChannelBits members;
};

// Walks a group forwards or backwards. The rest position (index equal to the group's count)
// is on no entry; Next from there goes to the first entry, Prev to the last.
//     ZoOGIterator it(group);
//     while (it.Next()) use(it.Channel(), it.Part());
class ZoOGIterator {
public:
    explicit ZoOGIterator(const ZoOrderedGroup& group);
    // The rest position, part 0.
    void Reset();
    // The next entry; the part number grows on an entry that starts a part. False (and the
    // rest position, part 0) after the last entry.
    bool Next();
    // The previous entry (from the rest position the last one, with the part number set to
    // the group's number of parts); stepping back over a part start lowers the part number.
    // False (and the rest position, part 0) before the first entry.
    bool Prev();
    // The current entry's channel; 0 in the rest position or on an empty part.
    std::uint16_t Channel() const;
    std::uint16_t Part() const { return part; }

private:
    const ZoOrderedGroup& group;
    std::uint16_t index = 0;
    std::uint16_t part = 0;
};
