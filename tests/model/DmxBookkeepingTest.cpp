#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "FakeDocument.h"
#include "model/DmxBookkeeping.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemRepresentation.h"
#include "platform/Numbers.h"

using platform::Text;

namespace {

// Intensity on channel 1 (16-bit), parameters on 3 (8-bit) and 5 (16-bit).
struct WorkedExample : ::testing::Test {
    FakeDocument doc;
    std::shared_ptr<ZoKemParam> on3, on5;
    void SetUp() override {
        doc.profile->mappings()->intensityParam()->setDmx_channel(Text("1"));
        doc.profile->mappings()->intensityParam()->setBits(Text("16"));
        on3 = doc.addParam("3", "8");
        on5 = doc.addParam("5", "16");
        doc.loadWindow();
        doc.undo.endEventGroup();
        doc.undo.removeAllActions();
    }
    DmxBookkeeping books() { return doc.bookkeeping(); }
};

} // namespace

TEST_F(WorkedExample, HighestChannelCountsTheSecondChannelOf16BitParameters) {
    EXPECT_EQ(books().maxDmxChannel(), 6);
    EXPECT_EQ(books().maxDmxChannelString(), "6");
    // Before the window is loaded the pane shows nothing: the intensity parameter alone.
    DmxBookkeeping noPane(*doc.profile);
    EXPECT_EQ(noPane.maxDmxChannel(), 2);
}

TEST_F(WorkedExample, UsedChannels) {
    for (int c : {1, 2, 3, 5, 6}) EXPECT_TRUE(books().isUsedDmxChannel(c)) << c;
    for (int c : {0, -1, 4, 7, 512}) EXPECT_FALSE(books().isUsedDmxChannel(c)) << c;
}

TEST_F(WorkedExample, NextFreeAddress) {
    struct Case { Text after; const char* next; };
    const Case cases[] = {{Text("3"), "4"}, {Text("5"), "7"}, {Text(), "4"}, {Text(""), "4"},
                          {Text("0"), "4"}, {Text("6"), "7"}, {Text("512"), "513"}, {Text("-9"), "4"}};
    for (const auto& c : cases) EXPECT_EQ(books().nextAvailableDmxAddressAfter(c.after), c.next) << c.after.orNull();
    // A huge channel text saturates; the answer comes at once.
    EXPECT_EQ(books().nextAvailableDmxAddressAfter(Text("99999999999999")), "2147483648");
}

TEST_F(WorkedExample, ParameterOnAChannel) {
    auto intensity = doc.profile->mappings()->intensityParam();
    EXPECT_EQ(books().getParamWithDMXChannel(Text("6"), false), on5);
    EXPECT_EQ(books().getParamWithDMXChannel(Text("6"), true), nullptr);
    EXPECT_EQ(books().getParamWithDMXChannel(Text("5"), true), on5);
    EXPECT_EQ(books().getParamWithDMXChannel(Text("3"), false), on3);
    EXPECT_EQ(books().getParamWithDMXChannel(Text("2"), false), intensity);
    EXPECT_EQ(books().getParamWithDMXChannel(Text("2"), true), nullptr);
    EXPECT_EQ(books().getParamWithDMXChannel(Text("03"), false), on3) << "compared by integer value";
    EXPECT_EQ(books().getParamWithDMXChannel(Text("4"), false), nullptr);
    EXPECT_EQ(books().getParamWithIntDMXChannel(6), on5);
}

TEST_F(WorkedExample, IncrementMovesTheFollowingChannelsInOneUndoStep) {
    books().incrementDmxChannelsFrom(3);
    doc.undo.endEventGroup();
    EXPECT_EQ(on3->dmx_channel(), "3");
    EXPECT_EQ(on5->dmx_channel(), "6");
    EXPECT_EQ(doc.profile->mappings()->intensityParam()->dmx_channel(), "1");
    EXPECT_EQ(doc.profile->mappings()->number_of_dmx_channels(), "7");
    ASSERT_EQ(doc.undo.undoCount(), 1u);
    EXPECT_EQ(doc.undo.undoActionName(), "Change Dmx Channel");

    books().incrementDmxChannelsFrom(0);  // everything moves, intensity included: still one step
    doc.undo.endEventGroup();
    EXPECT_EQ(on3->dmx_channel(), "4");
    EXPECT_EQ(on5->dmx_channel(), "7");
    EXPECT_EQ(doc.profile->mappings()->intensityParam()->dmx_channel(), "2");
    EXPECT_EQ(doc.undo.undoCount(), 2u);

    doc.undo.undo();
    EXPECT_EQ(on3->dmx_channel(), "3");
    EXPECT_EQ(on5->dmx_channel(), "6");
    EXPECT_EQ(doc.profile->mappings()->intensityParam()->dmx_channel(), "1");
    doc.undo.undo();
    EXPECT_EQ(on5->dmx_channel(), "5");
    EXPECT_EQ(doc.profile->mappings()->number_of_dmx_channels(), "6");
    doc.undo.redo();
    EXPECT_EQ(on5->dmx_channel(), "6");
}

TEST_F(WorkedExample, ConflictSheetAnswers) {
    books().bitConflictAlertEnded(0, on3);  // "Ignore"
    doc.undo.endEventGroup();
    EXPECT_EQ(on5->dmx_channel(), "5");
    EXPECT_EQ(doc.undo.undoCount(), 0u);
    books().bitConflictAlertEnded(1, on3);  // "Increment"
    EXPECT_EQ(on5->dmx_channel(), "6");
    EXPECT_EQ(on3->dmx_channel(), "3");
}

TEST_F(WorkedExample, OtherParametersOnTheSameChannelText) {
    auto intensity = doc.profile->mappings()->intensityParam();
    auto twin = doc.addParam("3", "8");
    auto leading = doc.addParam("03", "8");
    auto same = books().getParamsWithSameDmxChanAs(*on3);
    ASSERT_EQ(same.size(), 1u) << "never the parameter itself; \"03\" differs from \"3\"";
    EXPECT_EQ(same[0], twin);

    intensity->setDmx_channel(Text("3"));
    same = books().getParamsWithSameDmxChanAs(*on3);
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[1], intensity);
    EXPECT_EQ(books().getParamsWithSameDmxChanAs(*intensity).size(), 2u);
    (void)leading;
}

TEST_F(WorkedExample, IndexOfParamAndRows) {
    EXPECT_EQ(books().indexOfParam(*on3), 0u);
    EXPECT_EQ(books().indexOfParam(*on5), 1u);
    EXPECT_EQ(books().indexOfParam(*doc.profile->mappings()->intensityParam()), 0u) << "not in the list";

    std::vector<ParamRowInterface*> rows;
    for (auto& r : doc.rows) rows.push_back(r.get());
    EXPECT_EQ(books().rowRepresentingParam(rows, *on5), doc.rowFor(on5));
    EXPECT_EQ(books().rowRepresentingParam(rows, *doc.profile->mappings()->intensityParam()), nullptr);
    // Only as many rows as the mapping has parameters are examined.
    doc.profile->mappings()->removeObjectFromParamsAtIndex(1);
    EXPECT_EQ(books().rowRepresentingParam(rows, *on5), nullptr);
}

TEST(DmxBookkeeping, ParametersWithoutAChannelAreOnNoChannel) {
    FakeDocument doc;
    auto intensity = doc.profile->mappings()->intensityParam();  // channel ""
    auto zero = doc.addParam("0", "16");
    auto none = doc.addParam(nullptr, "16");
    DmxBookkeeping books = doc.bookkeeping();
    for (Text t : {Text("0"), Text(""), Text(), Text("-1"), Text("abc")}) {
        EXPECT_EQ(books.getParamWithDMXChannel(t, false), nullptr) << t.orNull();
        EXPECT_EQ(books.getParamWithDMXChannel(t, true), nullptr) << t.orNull();
    }
    // Without a channel, a 16-bit parameter does not take channel 1 as its second channel.
    EXPECT_EQ(books.getParamWithDMXChannel(Text("1"), false), nullptr);
    EXPECT_FALSE(books.isUsedDmxChannel(1));
    EXPECT_EQ(books.nextAvailableDmxAddressAfter(Text()), "1");
    EXPECT_TRUE(books.getParamsWithSameDmxChanAs(*zero).empty());
    EXPECT_TRUE(books.getParamsWithSameDmxChanAs(*intensity).empty());
    (void)none;
}

TEST(DmxBookkeeping, EncoderMatching) {
    FakeDocument doc;
    auto& rep = *doc.profile->representations();
    auto intensity = doc.profile->mappings()->intensityParam();
    auto p = doc.addParam("2");
    p->createReferencedEncoder();
    DmxBookkeeping books = doc.bookkeeping();

    EXPECT_EQ(books.getEncoderMatchingParam(*p), p->encoder());
    EXPECT_EQ(books.getEncoderMatchingParam(*intensity), rep.encoders().front());
    EXPECT_EQ(books.getParamMatchingEncoder(*p->encoder()), p);
    EXPECT_EQ(books.getParamMatchingEncoder(*rep.encoders().front()), intensity);

    auto stray = ZoKemElementObject::create<ZoKemEncoder>(&rep);
    EXPECT_EQ(books.getParamMatchingEncoder(*stray), nullptr) << "no value_id matches nothing";
    stray->setValue_id(p->linear_range()->elementID());
    EXPECT_EQ(books.getParamMatchingEncoder(*stray), p);

    auto bare = doc.addParam("3");  // its range has no identifier
    EXPECT_EQ(books.getEncoderMatchingParam(*bare), nullptr);
}

// The index of the parameters by range answers what the lookup of each encoder answers: the first
// parameter of the list, then the intensity parameter, whose range identifier equals the value_id.
TEST(DmxBookkeeping, TheRangeIndexMatchesEncodersAsTheLookupDoes) {
    FakeDocument doc;
    auto& rep = *doc.profile->representations();
    auto a = doc.addParam("2");
    a->createReferencedEncoder();
    auto reference = doc.addParam("3");
    reference->createReferencedEncoder();
    reference->setParam_name(Text("None"));
    auto twin = FakeDocument::twinOf(*doc.profile->mappings(), *a);  // shares a's range, after it
    auto bare = doc.addParam("4");  // no range
    // A parameter whose range takes the intensity range's identifier: it comes before the
    // intensity parameter.
    auto early = doc.addParam("5");
    early->createReferencedEncoder();
    early->linear_range()->setElementID(doc.profile->mappings()->intensityParam()->linear_range()->elementID());
    const auto encoder = [&](Text valueID) {
        auto e = ZoKemElementObject::create<ZoKemEncoder>(&rep);
        e->setValue_id(std::move(valueID));
        return e;
    };
    const std::shared_ptr<ZoKemEncoder> encoders[] = {
        a->encoder(), reference->encoder(), rep.encoders().front(), encoder(Text()), encoder(Text("")),
        encoder(Text("IGNORE_nobodyhere00")), encoder(Text("IGNORE_")),
    };
    const DmxBookkeeping books = doc.bookkeeping();
    const DmxBookkeeping::RangeIndex index(books);
    for (const auto& e : encoders)
        EXPECT_EQ(index.getParamMatchingEncoder(*e), books.getParamMatchingEncoder(*e)) << e->description();
    EXPECT_EQ(index.getParamMatchingEncoder(*a->encoder()), a);
    EXPECT_EQ(index.getParamMatchingEncoder(*rep.encoders().front()), early);
    EXPECT_EQ(index.getParamMatchingEncoder(*encoder(Text())), nullptr);
    (void)twin;
    (void)bare;
}

TEST(DmxBookkeeping, UpdateSetsTheChannelCountUnlessOverridden) {
    FakeDocument doc;
    doc.loadWindow();
    auto p = doc.addParam("9", "16");
    doc.addRow(p);
    ZoKemMapping& mapping = *doc.profile->mappings();
    doc.updateMaxDmxChannel();
    EXPECT_EQ(mapping.number_of_dmx_channels(), "10");

    doc.autoDmxOverride = true;
    mapping.setNumber_of_dmx_channels(Text("4"));
    p->setDmx_channel(Text("20"));
    EXPECT_EQ(mapping.number_of_dmx_channels(), "4") << "an overridden count stays";
    doc.autoDmxOverride = false;
    doc.updateMaxDmxChannel();
    EXPECT_EQ(mapping.number_of_dmx_channels(), "21");
}

// The indexes of a pass over every parameter answer as the lookups that walk the parameters, on
// channels that repeat in every way that matters: equal texts and equal numbers ("3", "03",
// " 3"), 16-bit parameters whose second channel is another's, parameters equal to one another
// (the same values and linear range), parameters missing a value (equal only to themselves), no
// channel ("", "0", "-2", absent), the intensity parameter on a shared channel, and the highest
// channel. Rows come in another order than the list, with empty rows and rows past the count.
TEST(DmxBookkeeping, IndexesAnswerAsTheLookupsThatWalkEveryParameter) {
    FakeDocument doc;
    ZoKemMapping& mapping = *doc.profile->mappings();
    auto intensity = mapping.intensityParam();
    intensity->setDmx_channel(Text("3"));
    intensity->setBits(Text("16"));
    const auto twinOf = [&](const std::shared_ptr<ZoKemParam>& p, bool inList) {
        return FakeDocument::twinOf(mapping, *p, inList);
    };
    std::vector<std::shared_ptr<ZoKemParam>> outside;
    for (const char* channel :
         std::initializer_list<const char*>{"3", "03", " 3", "4", "", "0", "-2", nullptr, "2147483647", "6", "7", "5", "3"}) {
        for (const char* bits : {"8", "16"}) {
            auto p = doc.addParam(channel, bits, "Pan");
            p->setShort_label(Text("P"));
            twinOf(p, true);
            outside.push_back(twinOf(p, false));
        }
        doc.addParam(channel, "8");  // no name: equal to no other
    }
    auto reference = doc.addParam("6", "8", "Ref");
    reference->setIsParam(false);
    reference->setShort_label(Text("R"));
    twinOf(reference, true);
    const std::vector<std::shared_ptr<ZoKemParam>> inList = mapping.params();

    const DmxBookkeeping books = doc.bookkeeping();
    const DmxBookkeeping::ChannelIndex channels(books);
    std::vector<Text> texts = {Text(), Text(""), Text("abc"), Text("03"), Text(" 3"), Text("2147483647"),
                               Text("99999999999")};
    for (int c = -2; c <= 9; ++c) texts.push_back(platform::stringWithInt(c));
    for (bool ignore : {false, true}) {
        for (const Text& t : texts)
            EXPECT_EQ(channels.getParamWithDMXChannel(t, ignore), books.getParamWithDMXChannel(t, ignore))
                << t.orNull() << " " << ignore;
        for (int c : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, INT_MAX, INT_MIN})
            EXPECT_EQ(channels.getParamWithIntDMXChannel(c, ignore), books.getParamWithIntDMXChannel(c, ignore)) << c;
    }

    std::vector<std::shared_ptr<ZoKemParam>> asked = inList;
    asked.push_back(intensity);
    asked.insert(asked.end(), outside.begin(), outside.end());
    for (std::size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(channels.getParamsWithSameDmxChanAs(*asked[i]), books.getParamsWithSameDmxChanAs(*asked[i])) << i;

    // The rows from last to first, an empty row, a row without a parameter, and rows past the
    // mapping's count that show parameters of the list.
    for (auto it = inList.rbegin(); it != inList.rend(); ++it) doc.addRow(*it);
    doc.rows.insert(doc.rows.begin() + 3, std::make_unique<FakeParamRow>(nullptr));
    std::vector<ParamRowInterface*> rows;
    for (auto& r : doc.rows) rows.push_back(r.get());
    rows.insert(rows.begin() + 5, nullptr);
    rows.push_back(&doc.addRow(inList.front()));
    for (std::size_t cut : {rows.size(), rows.size() / 2}) {
        const std::vector<ParamRowInterface*> shown(rows.begin(), rows.begin() + static_cast<long>(cut));
        const DmxBookkeeping::RowIndex index(books, shown);
        for (std::size_t i = 0; i < asked.size(); ++i) {
            const std::optional<std::size_t> at = index.positionOfRowRepresenting(*asked[i]);
            EXPECT_EQ(at ? shown[*at] : nullptr, books.rowRepresentingParam(shown, *asked[i])) << i << " of " << cut;
        }
    }

    // The next free address, against asking whether each channel is used in turn.
    for (const Text& t : texts) {
        long long next = t.empty() ? 1 : static_cast<long long>(t.intValue()) + 1;
        if (next < 1) next = 1;
        while (next < INT_MAX && books.isUsedDmxChannel(static_cast<int>(next))) ++next;
        EXPECT_EQ(books.nextAvailableDmxAddressAfter(t), platform::stringWithInt(next)) << t.orNull();
    }
}
