#include <gtest/gtest.h>

#include "FakeDocument.h"
#include "model/DmxBookkeeping.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemRepresentation.h"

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
