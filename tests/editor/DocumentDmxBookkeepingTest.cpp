/*
 * Tests the document's DMX channel bookkeeping: the highest channel, used channels, the next free
 * address, lookup of a parameter by channel, shifting channels up as one undo step, and the
 * automatic channel count. It also tests the sheet that a 16-bit change raises when the change
 * runs into the next parameter. The worked example runs with and without a loaded window, because
 * the highest channel and the automatic count depend on the window. A 16-bit parameter takes its
 * channel and the next one: intensity covers 1–2, Pan 3 and Tilt 5–6.
 */
#include <gtest/gtest.h>

#include "EditorFakes.h"
#include "editor/MyDocument.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemMapping.h"

using platform::Text;

namespace {

// Intensity on channel 1 (16-bit), parameters on 3 (8-bit) and 5 (16-bit); with or without the
// window loaded.
struct WorkedExample : ::testing::TestWithParam<bool> {
    MyDocument doc;
    FakeDocumentWindow window;
    std::shared_ptr<ZoKemParam> on3, on5;

    void SetUp() override {
        intensity().setDmx_channel(Text("1"));
        intensity().setBits(Text("16"));
        on3 = addEditorParam(*doc.profile(), "3", "8", "Pan");
        on5 = addEditorParam(*doc.profile(), "5", "16", "Tilt");
        if (GetParam()) window.load(doc);
        // Closing the group and clearing the actions leaves only the test's own steps to be
        // counted and undone.
        doc.undoManager()->endEventGroup();
        doc.undoManager()->removeAllActions();
    }
    ZoKemIntensityParam& intensity() { return *doc.profile()->mappings()->intensityParam(); }
    bool windowLoaded() const { return GetParam(); }
};

} // namespace

TEST_P(WorkedExample, HighestChannel) {
    // Before the window is loaded only the intensity parameter counts.
    EXPECT_EQ(doc.maxDmxChannel(), windowLoaded() ? 6 : 2);
    EXPECT_EQ(doc.maxDmxChannelString(), windowLoaded() ? "6" : "2");
}

// Channel use does not depend on the window. After 3 the next free channel is 4; after 5 it is 7,
// because Tilt's 16 bits also use 6. An empty or absent address gives the lowest free channel, 4.
TEST_P(WorkedExample, UsedChannelsAndNextFreeAddress) {
    for (int c : {1, 2, 3, 5, 6}) EXPECT_TRUE(doc.isUsedDmxChannel(c)) << c;
    for (int c : {0, 4, 7}) EXPECT_FALSE(doc.isUsedDmxChannel(c)) << c;
    EXPECT_EQ(doc.nextAvailableDmxAddressAfter(Text("3")), "4");
    EXPECT_EQ(doc.nextAvailableDmxAddressAfter(Text("5")), "7");
    EXPECT_EQ(doc.nextAvailableDmxAddressAfter(Text()), "4");
    EXPECT_EQ(doc.nextAvailableDmxAddressAfter(Text("")), "4");
    EXPECT_EQ(doc.nextAvailableDmxAddressAfter(Text("600")), "601") << "no upper bound";
}

TEST_P(WorkedExample, ParameterOnAChannel) {
    EXPECT_EQ(doc.getParamWithDMXChannel(Text("6"), false), on5);
    EXPECT_EQ(doc.getParamWithDMXChannel(Text("6")), on5);
    // A 16-bit parameter is found on its second channel by default or with false; with true, only
    // a parameter's own first channel matches.
    EXPECT_EQ(doc.getParamWithDMXChannel(Text("6"), true), nullptr);
    EXPECT_EQ(doc.getParamWithIntDMXChannel(3), on3);
    EXPECT_EQ(doc.getParamWithIntDMXChannel(2).get(), &intensity());
    EXPECT_EQ(doc.getParamWithIntDMXChannel(2, true), nullptr);
    EXPECT_EQ(doc.getParamWithDMXChannel(Text("4")), nullptr);
}

TEST_P(WorkedExample, IncrementMovesTheChannelsAboveAsOneUndoStep) {
    // Channels above 3 move up by one: Tilt goes from 5 to 6, while the parameter on 3 and the
    // intensity on 1 stay. Undo brings the document back to unedited.
    doc.incrementDmxChannelsFrom(3);
    doc.undoManager()->endEventGroup();
    EXPECT_EQ(on3->dmx_channel(), "3");
    EXPECT_EQ(on5->dmx_channel(), "6");
    EXPECT_EQ(intensity().dmx_channel(), "1");
    EXPECT_EQ(doc.undoManager()->undoCount(), 1u);
    EXPECT_EQ(doc.changeCount(), 1);
    doc.undoManager()->undo();
    EXPECT_EQ(on5->dmx_channel(), "5");
    EXPECT_FALSE(doc.isDocumentEdited());
}

TEST_P(WorkedExample, UpdateMaxDmxChannelUnlessOverridden) {
    // With the window loaded, the override keeps the count of 40; without it, the override reads
    // false and the count is set to the highest channel, 2.
    window.side.autoOverride = true;
    doc.profile()->mappings()->setNumber_of_dmx_channels(Text("40"));
    doc.updateMaxDmxChannel();
    EXPECT_EQ(doc.overrideDmxAutoSet(), windowLoaded()) << "false before the window is loaded";
    EXPECT_EQ(doc.profile()->mappings()->number_of_dmx_channels(), windowLoaded() ? "40" : "2");
}

INSTANTIATE_TEST_SUITE_P(WindowLoadedOrNot, WorkedExample, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithWindow" : "WithoutWindow"; });

// --- the 16-bit conflict sheet ---------------------------------------------------------------

namespace {

// Intensity on 1, parameters on 2 and 3 (8-bit), window loaded; making the one on 2 16-bit runs
// into the one on 3.
struct SixteenBitConflict : ::testing::Test {
    MyDocument doc;
    FakeDocumentWindow window;
    std::shared_ptr<ZoKemParam> on2, on3;

    // Making the parameter on 2 16-bit would also use channel 3, which the Tilt parameter holds.
    void SetUp() override {
        doc.profile()->mappings()->intensityParam()->setDmx_channel(Text("1"));
        on2 = addEditorParam(*doc.profile(), "2", "8", "Pan");
        on3 = addEditorParam(*doc.profile(), "3", "8", "Tilt");
        window.load(doc);
        doc.undoManager()->endEventGroup();
        doc.undoManager()->removeAllActions();
    }
    // What the parameter row does when the user picks 16 bits: validate, then set.
    void chooseSixteenBits() {
        Text bits("16");
        // validateBits accepts the change even when it conflicts; the conflict is reported through
        // the sheet instead.
        EXPECT_TRUE(on2->validateBits(bits));
        on2->setBits(bits);
        doc.undoManager()->endEventGroup();
    }
};

} // namespace

TEST_F(SixteenBitConflict, RaisesTheSheetOnTheDocumentsWindow) {
    chooseSixteenBits();
    ASSERT_EQ(window.window.presenter.sheets.size(), 1u);
    EXPECT_EQ(window.window.presenter.sheets.front().alert.message, "DMX Channel Conflict With 16 Bit Value");
    EXPECT_EQ(window.window.presenter.sheets.front().alert.defaultButton, "Increment");
}

TEST_F(SixteenBitConflict, IncrementMovesTheFollowingChannelsInOneUndoGroup) {
    chooseSixteenBits();
    const std::size_t before = doc.undoManager()->undoCount();
    // Answer 1 is Increment: Tilt moves to 4 and the channel count follows. Undo takes back only
    // the move, so the parameter on 2 stays 16-bit.
    window.window.presenter.answerSheet(1);
    doc.undoManager()->endEventGroup();
    EXPECT_EQ(on2->dmx_channel(), "2");
    EXPECT_EQ(on3->dmx_channel(), "4");
    EXPECT_EQ(doc.profile()->mappings()->number_of_dmx_channels(), "4");
    ASSERT_EQ(doc.undoManager()->undoCount(), before + 1) << "the increment is one undo step";
    EXPECT_EQ(doc.undoManager()->undoActionName(), "Change Dmx Channel");
    doc.undoManager()->undo();
    EXPECT_EQ(on3->dmx_channel(), "3");
    EXPECT_TRUE(on2->is16Bit()) << "the bit change is its own step";
    doc.undoManager()->redo();
    EXPECT_EQ(on3->dmx_channel(), "4");
}

TEST_F(SixteenBitConflict, IgnoreChangesNoChannel) {
    chooseSixteenBits();
    const std::size_t before = doc.undoManager()->undoCount();
    // Answer 0 leaves every channel where it is and adds no undo step.
    window.window.presenter.answerSheet(0);
    doc.undoManager()->endEventGroup();
    EXPECT_EQ(on3->dmx_channel(), "3");
    EXPECT_EQ(doc.undoManager()->undoCount(), before);
}

TEST_F(SixteenBitConflict, NoSheetWithoutAWindowOrWithoutAConflict) {
    MyDocument windowless;
    auto a = addEditorParam(*windowless.profile(), "2");
    addEditorParam(*windowless.profile(), "3");
    Text bits("16");
    EXPECT_TRUE(a->validateBits(bits));  // accepted; nowhere to show the sheet

    // Moving Tilt to 9 frees channel 3, so the same 16-bit change has no conflict and raises no
    // sheet.
    on3->setDmx_channel(Text("9"));
    chooseSixteenBits();
    EXPECT_TRUE(window.window.presenter.sheets.empty());
}
