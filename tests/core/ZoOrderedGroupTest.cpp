/*
 * Tests ZoOrderedGroup, a list of 16-bit entries kept alongside a ZoChannelBits set of its
 * members. The 0x8000 flag starts a part, the low bits name a channel from 1 to 2000, and 0x8000
 * alone is an empty part. Groups are built by add, clear and invert operations and written as
 * compressed word streams of runs, steps and empty-part counts, ended by a 0 word. They are then
 * decoded, logged as text, walked with ZoOGIterator and queried. Round trips must keep both
 * entries and members, and the entry just after the last reads 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/ZoChannelBits.h"
#include "core/ZoOBufferStream.h"
#include "core/ZoOrderedGroup.h"
#include "platform/SystemLog.h"

namespace {

using Words = std::vector<std::uint16_t>;

constexpr std::uint16_t P = 0x8000;  // part start
// In a stream word this flag means the item goes on: a range end, a step or an empty-part count
// follows.
constexpr std::uint16_t M = 0x4000;  // more words follow

Words EntriesOf(const ZoOrderedGroup& g) {
    Words out;
    for (std::uint16_t i = 0; i < g.GetCount(); ++i) out.push_back(g.GetEntry(i));
    return out;
}

// The compressed stream as words, read in the byte order the stream was set to.
Words Encode(const ZoOrderedGroup& g, bool bigEndian = false) {
    // When swapBytes is set, each word is written high byte first. The loop joins byte pairs the
    // same way, so both orders give the same words, and an odd last byte is left out.
    ZoOBufferStream stream(64);
    stream.swapBytes = bigEndian;
    g.BuildCompressedStream(stream);
    Words out;
    const std::uint8_t* b = stream.GetBuffer();
    for (std::uint32_t i = 0; i + 1 < stream.GetPosition(); i += 2) {
        out.push_back(static_cast<std::uint16_t>(bigEndian ? b[i] << 8 | b[i + 1] : b[i + 1] << 8 | b[i]));
    }
    return out;
}

// The word count limits what is read, even when the words hold no 0 end.
ZoOrderedGroup Decode(const Words& words) { return ZoOrderedGroup(words.data(), words.size()); }

// A group from entry words through the public operations: 0x8000 an empty part, a word with
// the part flag a new part, any other a channel added to the last part.
ZoOrderedGroup Build(const Words& entries) {
    // A bare 0x8000 goes through AddEmptyPart, because AddPart ignores channel 0. A channel right
    // after an empty part fills that part.
    ZoOrderedGroup g;
    for (std::uint16_t w : entries) {
        if (w == P) g.AddEmptyPart();
        else if (w & P) g.AddPart(w & 0x3FFF);
        else g.AddChannel(w);
    }
    return g;
}

ZoChannelBits Channels(std::initializer_list<int> channels) {
    ZoChannelBits bits;
    // Channels count from 1 and bits from 0, so channel ch is bit ch - 1.
    for (int ch : channels) bits.Set(ch - 1, true);
    return bits;
}

std::vector<std::string> LogLines(const ZoOrderedGroup& g, const char* title) {
    platform::ScopedLogCapture capture;
    g.Log(5, title);
    return capture.lines();
}

// Entry words with the channel and part of every step of an iterator walk.
std::vector<std::pair<int, int>> Walk(const ZoOrderedGroup& g, bool backwards) {
    std::vector<std::pair<int, int>> out;
    // Once Next or Prev returns false, the iterator reports channel 0 and part 0.
    ZoOGIterator it(g);
    while (backwards ? it.Prev() : it.Next()) out.emplace_back(it.Channel(), it.Part());
    EXPECT_EQ(it.Channel(), 0);
    EXPECT_EQ(it.Part(), 0);
    return out;
}

} // namespace

TEST(OrderedGroup, WorkedGroupEncodesLogsAndDecodes) {
    // Parts {5, 6, 7}, {10}, an empty part and {20, 22, 24}.
    const ZoOrderedGroup g = Build({P | 5, 6, 7, P | 10, P, P | 20, 22, 24});
    // 0xC005 starts part 5 with more words to come, and 0x0007 ends that run at 7 with step 1.
    // 0x800A is part 10 alone, and 0x8000 is the empty part. 0xC014 and 0x4018 run from 20 to 24,
    // where the flag on the end word means a step follows: 0x0002. The 0 word ends the stream.
    const Words stream{0xC005, 0x0007, 0x800A, 0x8000, 0xC014, 0x4018, 0x0002, 0x0000};
    EXPECT_EQ(Encode(g), stream);
    EXPECT_EQ(LogLines(g, "Group"), std::vector<std::string>{"Group P 1 C 5-7 P 2 C 10 P 3 P 4 C 20-24 by 2"});
    const ZoOrderedGroup back = Decode(stream);
    EXPECT_TRUE(back == g);
    EXPECT_EQ(EntriesOf(back), (Words{P | 5, 6, 7, P | 10, P, P | 20, 22, 24}));
    EXPECT_TRUE(back.GetBits() == Channels({5, 6, 7, 10, 20, 22, 24}));
    // Words go out in the stream's byte order.
    EXPECT_EQ(Encode(g, true), stream);
    ZoOBufferStream little(8);
    g.BuildCompressedStream(little);
    EXPECT_EQ(little.GetBuffer()[0], 0x05);
    ZoOBufferStream big(8);
    big.swapBytes = true;
    g.BuildCompressedStream(big);
    EXPECT_EQ(big.GetBuffer()[0], 0xC0);
}

TEST(OrderedGroup, RunsEncodeAndDecodeBack) {
    struct Case {
        const char* what;
        Words entries;
        Words stream;
        const char* text;
    };
    // In a range, a part flag on the end word makes every channel of the run a part start; without
    // it only the first channel is. A step other than 1 takes a third word. Five empty parts fold
    // into 0xC000 and a count, while two are written one word each.
    const Case cases[] = {
        {"empty group", {}, {0}, "T"},
        {"3 2 1 each its own part", {P | 3, P | 2, P | 1}, {0xC003, 0x8001, 0}, "T P 1-3 C 3-1"},
        {"3 2 1 in one part", {P | 3, 2, 1}, {0xC003, 0x0001, 0}, "T P 1 C 3-1"},
        {"7 4 1 in one part", {P | 7, 4, 1}, {0xC007, 0x4001, 0x0003, 0}, "T P 1 C 7-1 by 3"},
        {"5 9 in one part", {P | 5, 9}, {0x8005, 0x0009, 0}, "T P 1 C 5-9 by 4"},
        {"5 9 in two parts", {P | 5, P | 9}, {0x8005, 0x8009, 0}, "T P 1 C 5 P 2 C 9"},
        {"two empty parts", {P, P}, {0x8000, 0x8000, 0}, "T P 1-2"},
        {"five empty parts", {P, P, P, P, P}, {0xC000, 0x0005, 0}, "T P 1-5"},
        {"a repeated channel", {P | 4, 4, 4}, {0x8004, 0x0004, 0x0004, 0}, "T P 1 C 4 C 4 C 4"},
        {"a run ends at a new step", {P | 1, 2, 3, 7}, {0xC001, 0x0003, 0x0007, 0}, "T P 1 C 1-3 C 7"},
        {"a run ends at another flag", {P | 5, P | 6, 7}, {0xC005, 0x8006, 0x0007, 0}, "T P 1-2 C 5-6 C 7"},
        {"a part start ends a run", {P | 5, 6, P | 7}, {0xC005, 0x0006, 0x8007, 0}, "T P 1 C 5-6 P 2 C 7"},
        {"a part of its own after a run", {P | 1, 2, P, P | 9}, {0xC001, 0x0002, 0x8000, 0x8009, 0},
         "T P 1 C 1-2 P 2 P 3 C 9"},
        {"the highest channel", {P | 2000, 1999}, {0xC7D0, 0x07CF, 0}, "T P 1 C 2000-1999"},
    };
    for (const Case& c : cases) {
        const ZoOrderedGroup g = Build(c.entries);
        ASSERT_EQ(EntriesOf(g), c.entries) << c.what;
        EXPECT_EQ(Encode(g), c.stream) << c.what;
        EXPECT_EQ(LogLines(g, "T"), std::vector<std::string>{c.text}) << c.what;
        const ZoOrderedGroup back = Decode(c.stream);
        EXPECT_EQ(EntriesOf(back), c.entries) << c.what;
        EXPECT_TRUE(back.GetBits() == g.GetBits()) << c.what;
    }
}

TEST(OrderedGroup, RandomGroupsSurviveTheStream) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 4000; ++round) {
        ZoOrderedGroup g;
        // Mostly small channel ranges, so that runs, repeats and steps come up often; now and
        // then a full group.
        const int span = round % 3 == 0 ? 2000 : 12;
        auto channel = [&] { return static_cast<std::uint16_t>(1 + random() % span); };
        // Every 200th round starts from SetAll and makes only three changes, so full and near-full
        // groups come up too.
        const int operations = round % 200 == 7 ? 3 : static_cast<int>(random() % 40);
        if (round % 200 == 7) g.SetAll();
        for (int op = 0; op < operations; ++op) {
            switch (random() % 8) {
            case 0: g.AddPart(channel()); break;
            case 1: case 2: g.AddChannel(channel()); break;
            case 3: g.AddEmptyPart(); break;
            case 4: g.AddParts(channel(), channel()); break;
            case 5: {
                // A run with a step, within one part.
                const std::uint16_t first = channel();
                // The step runs from -2 to 2. Step 0 repeats the first channel, which must be
                // written as repeats, never as a step-0 run.
                const int step = static_cast<int>(random() % 5) - 2;
                g.AddPart(first);
                for (int k = 1, ch = first + step; k < 4 && ch >= 1 && ch <= 2000; ++k, ch += step)
                    g.AddChannel(static_cast<std::uint16_t>(ch));
                break;
            }
            case 6: g.Clear(channel()); break;
            default: g.Invert(channel()); break;
            }
        }
        const Words stream = Encode(g);
        const ZoOrderedGroup back = Decode(stream);
        ASSERT_TRUE(back == g) << "round " << round;
        ASSERT_TRUE(back.GetBits() == g.GetBits()) << "round " << round;
        // No step-0 run is ever written: walk the items and look at every step word.
        for (std::size_t i = 0; stream[i] != 0;) {
            // Item sizes: a word without 0x4000 is one word and 0xC000 with its count is two. A
            // range whose end word has 0x4000 is three words with a non-zero step; any other range
            // is two.
            const std::uint16_t w = stream[i];
            if (!(w & M)) {
                i += 1;
            } else if (w == (P | M)) {
                i += 2;
            } else if (stream[i + 1] & M) {
                ASSERT_NE(stream[i + 2], 0) << "round " << round;
                i += 3;
            } else {
                i += 2;
            }
        }
    }
}

TEST(OrderedGroup, DecodingMalformedStreams) {
    struct Case {
        const char* what;
        Words stream;
        std::size_t length;  // words the decoder may read
        Words entries;
    };
    // A faulty item is passed over whole and decoding goes on, but a range whose end word is 0 is
    // taken as the stream's end. A step runs from the first channel toward the end and stops at
    // the last channel not past it: 7 down by 3 to 2 gives 7 and 4. An item cut off by the word
    // count adds nothing.
    const Case cases[] = {
        {"a range whose second word is 0 ends the stream", {0xC005, 0x0000, 0x8001, 0}, 4, {}},
        {"step 0 is passed over", {0xC005, 0x4009, 0x0000, 0x8001, 0}, 5, {P | 1}},
        {"a range to channel 0 is passed over", {0xC005, 0x8000, 0x8002, 0}, 4, {P | 2}},
        {"a range from channel 0 is passed over", {0x4000, 0x0005, 0x8001, 0}, 4, {P | 1}},
        {"a channel above 2000 is skipped", {0x87D1, 0x07D1, 0x8003, 0}, 4, {P | 3}},
        {"a range past channel 2000 is passed over", {0xC7D0, 0x87D2, 0x8004, 0}, 4, {P | 4}},
        {"a downward step stops at its last channel not below the end", {0xC007, 0x4002, 0x0003, 0}, 4,
         {P | 7, 4}},
        {"an upward step stops at its last channel not above the end", {0xC001, 0x4008, 0x0003, 0}, 4,
         {P | 1, 4, 7}},
        {"a step past the range gives the first channel", {0xC001, 0x47D0, 0xFFFF, 0}, 4, {P | 1}},
        {"only the given words are read", {0x8001, 0x8002, 0x8003, 0}, 1, {P | 1}},
        {"a range cut short reads nothing", {0xC001, 0x8005}, 1, {}},
        {"a step cut short reads nothing", {0xC001, 0x4005, 0x0001}, 2, {}},
        {"an empty-part count cut short reads nothing", {0xC000, 0x0003}, 1, {}},
        {"no words", {0x8001}, 0, {}},
        {"entries before the first part", {0x0005, 0x8006, 0}, 3, {5, P | 6}},
        {"an empty-part count of 0", {0xC000, 0x0000, 0x8002, 0}, 4, {P | 2}},
        {"every range form", {0xC003, 0x8001, 0x4009, 0x000B, 0x4014, 0xC012, 0x0001, 0}, 8,
         {P | 3, P | 2, P | 1, 9, 10, 11, P | 20, P | 19, P | 18}},
    };
    for (const Case& c : cases) {
        ASSERT_LE(c.length, c.stream.size()) << c.what;
        const ZoOrderedGroup g(c.stream.data(), c.length);
        EXPECT_EQ(EntriesOf(g), c.entries) << c.what;
        // However decoding stopped, the entry just past the last one still reads 0.
        EXPECT_EQ(g.GetEntry(g.GetCount()), 0) << c.what;
    }
    // A null pointer with a non-zero count gives an empty group.
    const ZoOrderedGroup none(nullptr, 5);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(OrderedGroup, DecodingStopsWhenFull) {
    // 0xFFFF asks for 65535 empty parts. Decoding stops at kMaxEntries, so part 1 after it is
    // never added.
    const Words manyEmpty{0xC000, 0xFFFF, 0x8001, 0};
    const ZoOrderedGroup a = Decode(manyEmpty);
    EXPECT_EQ(a.GetCount(), ZoOrderedGroup::kMaxEntries);
    EXPECT_EQ(a.CountChannels(), 0);
    EXPECT_EQ(a.GetEntry(a.GetCount()), 0);

    // Two full ranges of channels would make 4000 entries.
    const Words ranges{0xC001, 0x07D0, 0xC001, 0x07D0, 0};
    // The first range gives 2000 entries and the second stops after 1999, at channel 1999, so the
    // cap is 2000 + 1999 entries.
    const ZoOrderedGroup b = Decode(ranges);
    EXPECT_EQ(b.GetCount(), ZoOrderedGroup::kMaxEntries);
    EXPECT_EQ(b.LastChannel(), 1999);
    EXPECT_TRUE(Decode(Encode(b)) == b);
}

TEST(OrderedGroup, Appending) {
    // AddChannel fills a trailing empty part, also in a full group.
    ZoOrderedGroup g;
    // On an empty group AddChannel opens a part. After AddEmptyPart the next channel fills that
    // empty part, so the calls leave two parts.
    g.AddChannel(4);
    g.AddEmptyPart();
    g.AddChannel(9);
    g.AddChannel(8);
    EXPECT_EQ(EntriesOf(g), (Words{P | 4, P | 9, 8}));

    ZoOrderedGroup none;
    // An empty set still adds an empty part. A non-empty set adds one part holding its channels in
    // ascending order.
    none.AddChannels(ZoChannelBits());
    EXPECT_EQ(EntriesOf(none), Words{P});
    none.AddChannels(Channels({7, 3}));
    EXPECT_EQ(EntriesOf(none), (Words{P, P | 3, 7}));

    ZoOrderedGroup parts;
    // A range of parts keeps the given order, 6 down to 4, while a set gives ascending parts.
    // Channel 0, channel 2001 and a range from 0 add nothing.
    parts.AddParts(6, 4);
    parts.AddParts(Channels({2, 1}));
    parts.AddPart(0);
    parts.AddPart(2001);
    parts.AddChannel(0);
    parts.AddParts(0, 3);
    EXPECT_EQ(EntriesOf(parts), (Words{P | 6, P | 5, P | 4, P | 1, P | 2}));
    EXPECT_EQ(parts.GetMaxPart(), 5);

    // A part of another group, and a group added to itself.
    ZoOrderedGroup source = Build({P | 1, 2, P | 3, P, P | 4, 5});
    ZoOrderedGroup target = Build({P | 9});
    // Part 3 of the source is empty and adds nothing. Part 4 adds 4 and 5 to the target's last
    // part rather than as a new part, and part 0 adds nothing.
    target.AddOGPart(source, 3);
    target.AddOGPart(source, 4);
    target.AddOGPart(source, 0);
    EXPECT_EQ(EntriesOf(target), (Words{P | 9, 4, 5}));
    // Adding from itself appends the part once, and Add(twice) doubles its two parts. Build made
    // them {1} and {2}, because 2 filled the empty part.
    source.AddOGPart(source, 1);
    EXPECT_EQ(EntriesOf(source), (Words{P | 1, 2, P | 3, P, P | 4, 5, 1, 2}));
    ZoOrderedGroup twice = Build({P | 1, P, 2});
    twice.Add(twice);
    EXPECT_EQ(EntriesOf(twice), (Words{P | 1, P | 2, P | 1, P | 2}));
}

TEST(OrderedGroup, FullGroup) {
    ZoOrderedGroup g;
    // SetAll gives 2000 entries. Adding a copy reaches the entry cap, after which each add below
    // leaves the group unchanged.
    g.SetAll();
    EXPECT_EQ(g.GetCount(), 2000);
    EXPECT_EQ(g.GetBits().CountBits(), 2000);
    g.Add(ZoOrderedGroup(g));
    ASSERT_EQ(g.GetCount(), ZoOrderedGroup::kMaxEntries);
    ASSERT_TRUE(g.IsFull());
    const ZoOrderedGroup full = g;
    g.AddPart(5);
    g.AddChannel(5);
    g.AddEmptyPart();
    g.AddParts(1, 3);
    g.AddParts(Channels({1}));
    g.AddChannels(Channels({1}));
    EXPECT_TRUE(g == full);
    EXPECT_EQ(g.GetEntry(g.GetCount()), 0);

    // A full group whose last entry is an empty part still takes a channel into it.
    ZoOrderedGroup empties = Decode({0xC000, ZoOrderedGroup::kMaxEntries, 0});
    ASSERT_TRUE(empties.IsFull());
    // When the last entry is an empty part, AddChannel fills it in place, so channel 12 lands in
    // part kMaxEntries without growing the group.
    empties.AddChannel(12);
    EXPECT_EQ(empties.GetCount(), ZoOrderedGroup::kMaxEntries);
    EXPECT_EQ(empties.LastChannel(), 12);
    EXPECT_EQ(empties.GetChannelPart(12), ZoOrderedGroup::kMaxEntries);
}

TEST(OrderedGroup, Removing) {
    struct Case {
        const char* what;
        Words entries;
        void (*change)(ZoOrderedGroup&);
        Words after;
    };
    // Clearing a part's first entry passes the part flag to the next entry kept. A part left
    // without channels disappears, but parts that were already empty stay. The operators keep
    // members, add missing channels as ascending parts, or both. Invert of a range adds outsiders
    // as ascending parts and drops members.
    const Case cases[] = {
        {"the part flag passes on", {P | 5, 6, P | 7}, [](ZoOrderedGroup& g) { g.Clear(5, false); },
         {P | 6, P | 7}},
        {"and on over dropped entries", {P | 5, 5, 6}, [](ZoOrderedGroup& g) { g.Clear(5); }, {P | 6}},
        {"a removed part vanishes", {P | 5, P | 7}, [](ZoOrderedGroup& g) { g.Clear(5); }, {P | 7}},
        {"empty parts stay", {P | 5, P, P | 8, P}, [](ZoOrderedGroup& g) { g.Clear(8, 5, false); }, {P, P}},
        {"every copy goes", {P | 3, 4, 3, P | 3}, [](ZoOrderedGroup& g) { g.Clear(Channels({3})); }, {P | 4}},
        {"a bad range changes nothing", {P | 1, 2}, [](ZoOrderedGroup& g) { g.Clear(0, 2, false); }, {P | 1, 2}},
        {"and", {P | 1, 2, P | 3}, [](ZoOrderedGroup& g) { g &= Channels({2, 3, 9}); }, {P | 2, P | 3}},
        {"or", {P | 3, 1}, [](ZoOrderedGroup& g) { g |= Channels({1, 2, 4}); }, {P | 3, 1, P | 2, P | 4}},
        {"xor", {P | 1, 2}, [](ZoOrderedGroup& g) { g ^= Channels({2, 3}); }, {P | 1, P | 3}},
        {"invert a range", {P | 5}, [](ZoOrderedGroup& g) { g.Invert(6, 4); }, {P | 4, P | 6}},
        {"invert a member", {P | 5, 6}, [](ZoOrderedGroup& g) { g.Invert(5); }, {P | 6}},
        {"invert a stranger", {P | 5}, [](ZoOrderedGroup& g) { g.Invert(2); }, {P | 5, P | 2}},
        {"invert a bad range", {P | 5}, [](ZoOrderedGroup& g) { g.Invert(1, 2001); }, {P | 5}},
    };
    for (const Case& c : cases) {
        ZoOrderedGroup g = Build(c.entries);
        c.change(g);
        EXPECT_EQ(EntriesOf(g), c.after) << c.what;
        // Update rebuilds the member set from the entries, so equal bits show each change kept the
        // set in step with the list.
        ZoOrderedGroup rebuilt = g;
        rebuilt.Update();
        EXPECT_TRUE(rebuilt.GetBits() == g.GetBits()) << c.what;
        EXPECT_EQ(g.GetEntry(g.GetCount()), 0) << c.what;
    }
}

TEST(OrderedGroup, BadSingleChannelsAreReportedByTheMembersSet) {
    ZoOrderedGroup g = Build({P | 1});
    platform::ScopedLogCapture capture;
    ZoChannelBits::ResetErrorCount();
    g.Clear(0);
    g.Invert(2001);
    g.Clear(3, 0, false);
    // Channels 0 and 2001 given as single channels each count one error. The range ending at 0 is
    // refused without one, so there are two in all.
    EXPECT_EQ(ZoChannelBits::ErrorCount(), 2u);
    EXPECT_EQ(EntriesOf(g), Words{P | 1});
    ZoChannelBits::ResetErrorCount();
}

TEST(OrderedGroup, Queries) {
    // Part 1 is empty, part 2 holds 4, 8 and 4 again, and part 3 holds 2. Lookups find the first
    // copy of 4, the count includes both copies, and FirstChannel skips the empty part.
    const ZoOrderedGroup g = Build({P, P | 4, 8, 4, P | 2});
    EXPECT_EQ(g.GetMaxPart(), 3);
    EXPECT_EQ(g.GetChannelPart(4), 2);
    EXPECT_EQ(g.GetChannelPart(2), 3);
    EXPECT_EQ(g.GetChannelPart(7), 0);
    EXPECT_EQ(g.CountChannels(), 4);
    EXPECT_EQ(g.FirstChannel(), 4);
    EXPECT_EQ(g.LastChannel(), 2);
    EXPECT_EQ(g.NextChannel(4), 8);
    EXPECT_EQ(g.NextChannel(2), 0);
    EXPECT_EQ(g.NextChannel(9), 0);
    EXPECT_EQ(g.PrevChannel(4), 0);  // the entry before is an empty part
    EXPECT_EQ(g.PrevChannel(2), 4);
    EXPECT_EQ(g.PrevChannel(0), 0);
    EXPECT_FALSE(g.Sanity());
    EXPECT_TRUE(Build({P | 1}).Sanity());
    EXPECT_FALSE(Build({P | 1, 2}).Sanity());
    EXPECT_FALSE(Build({P | 2}).Sanity());
    EXPECT_EQ(ZoOrderedGroup().FirstChannel(), 0);

    // Built from a set, the group has one part per channel, in ascending order.
    const ZoOrderedGroup fromSet(Channels({9, 2}));
    EXPECT_EQ(EntriesOf(fromSet), (Words{P | 2, P | 9}));
}

TEST(OrderedGroup, Iterating) {
    const ZoOrderedGroup g = Build({P | 1, 2, P | 3});
    using Steps = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Walk(g, false), (Steps{{1, 1}, {2, 1}, {3, 2}}));
    EXPECT_EQ(Walk(g, true), (Steps{{3, 2}, {2, 1}, {1, 1}}));
    // Entries before the first part start are in part 0; empty parts give channel 0.
    const ZoOrderedGroup mixed = Decode({0x0005, 0x8000, 0x8006, 0});
    EXPECT_EQ(Walk(mixed, false), (Steps{{5, 0}, {0, 1}, {6, 2}}));
    EXPECT_EQ(Walk(mixed, true), (Steps{{6, 2}, {0, 1}, {5, 0}}));
    EXPECT_TRUE(Walk(ZoOrderedGroup(), false).empty());
    EXPECT_TRUE(Walk(ZoOrderedGroup(), true).empty());

    // Back and forth from the middle.
    ZoOGIterator it(g);
    // After three Next calls the iterator is on channel 3. Prev steps back to channel 2, and Reset
    // returns it to before the first entry.
    ASSERT_TRUE(it.Next() && it.Next() && it.Next());
    ASSERT_TRUE(it.Prev());
    EXPECT_EQ(it.Channel(), 2);
    EXPECT_EQ(it.Part(), 1);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.Part(), 2);
    it.Reset();
    EXPECT_EQ(it.Channel(), 0);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.Channel(), 1);
}

TEST(OrderedGroup, LongTextWrapsAfterEightyCharacters) {
    // Parts of one channel each, two apart, so that every part is an item of its own.
    ZoOrderedGroup g;
    std::vector<std::string> items;
    for (int part = 1; part <= 60; ++part) {
        g.AddPart(static_cast<std::uint16_t>(part * 2));
        items.push_back(" P " + std::to_string(part) + " C " + std::to_string(part * 2));
    }
    const std::vector<std::string> lines = LogLines(g, "Wide group");
    // The lines hold the title and the items in order; a line ends at the first item that
    // takes it past 80 characters, and the title is not repeated.
    std::vector<std::string> expected{"Wide group"};
    // Mirrors the wrap rule: a new line starts only once the current line is already past 80
    // characters.
    for (const std::string& item : items) {
        if (expected.back().size() > 80) expected.emplace_back();
        expected.back() += item;
    }
    EXPECT_EQ(lines, expected);
    ASSERT_GE(lines.size(), 3u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_GT(lines[i].size(), 80u);
    // Nothing left over after the last full line: no empty line.
    EXPECT_EQ(LogLines(ZoOrderedGroup(), ""), std::vector<std::string>{});
    EXPECT_EQ(LogLines(ZoOrderedGroup(), "Nothing"), std::vector<std::string>{"Nothing"});
}

TEST(OrderedGroup, StreamEntriesWritesOneItemAtATime) {
    const ZoOrderedGroup g = Build({P | 5, 6, 7, P, P, P, P | 9});
    // The context carries the entry index and the current part between calls, so each call writes
    // one item and the next call resumes after it.
    ZoOrderedGroup::CompressContext context;
    ZoOBufferStream stream(16);
    g.StreamEntries(context, stream);
    // The first item is the run 5 to 7: two words, four bytes, ending at index 3 in part 1.
    EXPECT_EQ(context.index, 3);
    EXPECT_EQ(context.part, 1);
    EXPECT_EQ(stream.GetPosition(), 4u);
    g.StreamEntries(context, stream);
    // The three empty parts go out as 0xC000 and a count, two words, reaching index 6 and part 4.
    EXPECT_EQ(context.index, 6);
    EXPECT_EQ(context.part, 4);
    EXPECT_EQ(stream.GetPosition(), 8u);
    g.StreamEntries(context, stream);
    g.StreamEntries(context, stream);  // past the end: nothing
    // Part 9 alone is one word, making ten bytes in all. No 0 end word is written by these calls.
    EXPECT_EQ(context.index, 7);
    EXPECT_EQ(context.part, 5);
    EXPECT_EQ(stream.GetPosition(), 10u);
}
