/*
 * Checks the validate methods of a parameter and its shortcuts, which take the proposed Text by
 * reference. The validators for home value, label, channel and select return true, leaving an
 * accepted text in place and replacing a rejected one with the value currently held. validateBits
 * refuses 16 bits on channel 512 outright, through its return value and an optional ModelError.
 * When 16 bits would take a channel another parameter already uses, it accepts, and the loaded
 * window shows a sheet offering to increment the following addresses. The Conflict fixture models
 * that case and the undo steps that follow the answer.
 */
#include <gtest/gtest.h>

#include "FakeDocument.h"
#include "model/ModelError.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemShortcut.h"

using platform::Text;

namespace {

// One home-value case: the proposed text, the bit depth the parameter is created with, and the
// text expected afterwards.
struct Case {
    Text proposed;
    const char* bits;
    Text expected;  // what the validation leaves in place of the proposed value
};

} // namespace

// The limit follows the bits: 255 at 8 and 65535 at 16. Signs, letters, a leading space and a
// value too large to parse are rejected. An empty text and leading zeros ("007") are kept.
TEST(ParamValidation, HomeValue) {
    const Case cases[] = {
        {Text("255"), "8", Text("255")},     {Text("256"), "8", Text("held")},
        {Text("256"), "16", Text("256")},    {Text("65535"), "16", Text("65535")},
        {Text("65536"), "16", Text("held")}, {Text("65536"), "8", Text("held")},
        {Text("12a"), "16", Text("held")},   {Text(""), "8", Text("")},
        {Text("-1"), "8", Text("held")},     {Text(" 5"), "8", Text("held")},
        {Text("99999999999999999999"), "16", Text("held")},  // saturates above the limit
        {Text("007"), "8", Text("007")},
    };
    for (const auto& c : cases) {
        FakeDocument doc;
        auto p = doc.addParam("1", c.bits);
        // Setting a known held value first makes any rejection visible as "held".
        Text held("held");
        p->setHome_value(held);
        Text v = c.proposed;
        // Returns true even when it rejects; the outcome is only visible in v.
        EXPECT_TRUE(p->validateHome_value(v));
        EXPECT_EQ(v, c.expected) << c.proposed.str() << " at " << c.bits << " bits";
    }
}

// Labels longer than seven characters are cut to seven, and the last case checks the same limit on
// a text with escaped bytes. Channel texts must be plain digits; a rejected one reverts to the
// parameter's channel "7".
TEST(ParamValidation, ShortLabelAndChannel) {
    FakeDocument doc;
    auto p = doc.addParam("7");
    struct LabelCase { const char* in; const char* out; };
    const LabelCase labels[] = {{"ABCDEFGHI", "ABCDEFG"}, {"ABCDEFG", "ABCDEFG"}, {"", ""},
                                {"\xC3\xA9t\xC3\xA9 Lumi\xC3\xA8re", "\xC3\xA9t\xC3\xA9 Lum"}};
    for (const auto& c : labels) {
        Text v(c.in);
        EXPECT_TRUE(p->validateShort_label(v));
        EXPECT_EQ(v, c.out);
    }

    struct ChannelCase { Text in; Text out; };
    // 513 passes, so this validator applies no upper channel bound.
    const ChannelCase channels[] = {{Text("12"), Text("12")}, {Text("513"), Text("513")}, {Text(""), Text("")},
                                    {Text("1a"), Text("7")},  {Text("-3"), Text("7")},    {Text("1.5"), Text("7")}};
    for (const auto& c : channels) {
        Text v = c.in;
        EXPECT_TRUE(p->validateDmx_channel(v));
        EXPECT_EQ(v, c.out) << c.in.str();
    }
}

// The top shortcut's limit follows its parameter's bits. The mapping's shutter-open shortcut takes
// the shutter parameter's limit instead, so it rejects 300 while no parameter is marked as
// shutter, even after p moves to 16 bits.
TEST(ParamValidation, ShortcutSelectFollowsTheOwningParametersBits) {
    FakeDocument doc;
    auto p = doc.addParam("1", "8");
    p->createReferencedEncoder();
    p->createShortcutAndDefaultWithLabel(Text("top"));
    auto top = p->linear_range()->topShortcut();
    auto& mapping = *doc.profile->mappings();
    auto open = mapping.shutterOpenShortcut();

    struct SelectCase { std::shared_ptr<ZoKemShortcut> shortcut; Text in; bool accepted; };
    auto check = [](const std::vector<SelectCase>& cases) {
        for (const auto& c : cases) {
            Text v = c.in;
            EXPECT_TRUE(c.shortcut->validateSelect(v));
            // A rejected text is replaced by the shortcut's current select value.
            EXPECT_EQ(v, c.accepted ? c.in : c.shortcut->select()) << c.in.str();
        }
    };
    check({{top, Text("255"), true}, {top, Text("256"), false}, {top, Text(""), true}, {top, Text("x"), false},
           {open, Text("255"), true}, {open, Text("300"), false}});

    p->setBits(Text("16"));
    check({{top, Text("65535"), true}, {top, Text("65536"), false}, {open, Text("300"), false}});

    // The shutter shortcuts take the shutter parameter's limit, wherever they sit.
    p->setIsShutterParam(true);
    p->linear_range()->insertObjectInShortcutsAtIndex(open, p->linear_range()->countOfShortcuts());
    check({{open, Text("300"), true}, {open, Text("65536"), false}});
    EXPECT_EQ(open->parent(), &mapping) << "the shutter shortcut stays a child of the mapping";
}

// At 16 bits, channel 512 would also need 513, so validateBits returns false and fills the error.
// No sheet is shown, even with the window loaded.
TEST(ParamValidation, SixteenBitsOnChannel512IsRefused) {
    FakeDocument doc;
    doc.loadWindow();
    auto p = doc.addParam("512", "8");
    Text v("16");
    ModelError error;
    EXPECT_FALSE(p->validateBits(v, &error));
    EXPECT_EQ(error.domain, "NSCocoaErrorDomain");
    EXPECT_EQ(error.code, 22);
    EXPECT_EQ(error.localizedDescription, "Cannot set DMX channel 512 to 16 bits");
    EXPECT_EQ(error.recoverySuggestion, "Please choose a smaller dmx address if this parameter must be 16 bits.");
    EXPECT_TRUE(doc.window.sheets.empty());
    // The error pointer may be omitted; the refusal still comes through the return value.
    EXPECT_FALSE(p->validateBits(v)) << "refused without an error object too";

    // Other bit texts, and 16 bits on a free channel, are accepted.
    for (const char* bits : {"8", "32", "", "sixteen"}) {
        Text b(bits);
        EXPECT_TRUE(p->validateBits(b)) << bits;
    }
    auto q = doc.addParam("100", "8");
    EXPECT_TRUE(q->validateBits(v));
    EXPECT_TRUE(doc.window.sheets.empty());
}

namespace {

// A parameter on 511 whose next channel is used by a parameter on 512, and one on 600.
struct Conflict : ::testing::Test {
    FakeDocument doc;
    std::shared_ptr<ZoKemParam> p, on512, on600;
    void SetUp() override {
        doc.loadWindow();
        p = doc.addParam("511", "8");
        on512 = doc.addParam("512", "8");
        on600 = doc.addParam("600", "8");
        doc.undo.endEventGroup();
        doc.undo.removeAllActions();
    }
    // What the row does when the user picks 16 bits: validate, then set the bits either way.
    void chooseSixteenBits() {
        Text v("16");
        EXPECT_TRUE(p->validateBits(v));
        p->setBits(v);
        doc.undo.endEventGroup();
    }
};

} // namespace

// The sheet's first button increments channels 512→513 and 600→601 but leaves p on 511. Answering
// it adds one step for all the moves after the bits step, so undo reverts the moves before the
// bits.
TEST_F(Conflict, SheetOffersToIncrementTheFollowingAddresses) {
    chooseSixteenBits();
    ASSERT_EQ(doc.window.sheets.size(), 1u);
    const platform::Alert& a = doc.window.sheets.front().alert;
    EXPECT_EQ(a.message, "DMX Channel Conflict With 16 Bit Value");
    EXPECT_EQ(a.defaultButton, "Increment");
    EXPECT_EQ(a.alternateButton, "Ignore");
    EXPECT_EQ(a.otherButton, "");
    EXPECT_EQ(a.informativeText,
              "The DMX channel 511 is in use by another parameter. Do you want to increment following dmx "
              "addresses, or ignore.");
    EXPECT_EQ(p->bits(), "16") << "the bits are set before the user answers";

    doc.window.answerSheet(1);
    doc.undo.endEventGroup();
    EXPECT_EQ(on512->dmx_channel(), "513");
    EXPECT_EQ(on600->dmx_channel(), "601");
    EXPECT_EQ(p->dmx_channel(), "511");
    ASSERT_EQ(doc.undo.undoCount(), 2u) << "the bits, then all the moves as one step";

    doc.undo.undo();
    EXPECT_EQ(on512->dmx_channel(), "512");
    EXPECT_EQ(on600->dmx_channel(), "600");
    EXPECT_EQ(p->bits(), "16");
    doc.undo.undo();
    EXPECT_EQ(p->bits(), "8");
    doc.undo.redo();
    doc.undo.redo();
    EXPECT_EQ(on512->dmx_channel(), "513");
    EXPECT_EQ(on600->dmx_channel(), "601");
}

// Answer 0 (Ignore) moves no channel and keeps only the bits step.
TEST_F(Conflict, IgnoreChangesNoChannel) {
    chooseSixteenBits();
    doc.window.answerSheet(0);
    doc.undo.endEventGroup();
    EXPECT_EQ(on512->dmx_channel(), "512");
    EXPECT_EQ(on600->dmx_channel(), "600");
    EXPECT_EQ(doc.undo.undoCount(), 1u);
    EXPECT_EQ(p->bits(), "16");
}

// Without a loaded window no sheet is shown, but the bits are still set.
TEST_F(Conflict, NoWindowNoSheet) {
    doc.windowLoaded = false;
    chooseSixteenBits();
    EXPECT_TRUE(doc.window.sheets.empty());
    EXPECT_EQ(p->bits(), "16");
}
