/*
 * Tests ZoQuickPatch, which reads a quick-patch XML document from a path or from bytes into a
 * name, format, modification date and a list of devices, each with components that carry channel,
 * DMX and location offsets. The fixture swaps the platform clock for a fixed time before each test
 * and restores the old source afterwards, because missing dates default to the clock's time. The
 * tests cover a real data file, unreadable input, the date and device rules, recovery from
 * malformed markup, out-of-range numbers and refusal of external entities.
 */
#include "bundle/ZoQuickPatch.h"

#include <gtest/gtest.h>

#include <string>

#include "PythonOracle.h"

namespace {

// The time the fixture's clock returns; a quick patch with no date to read takes this value.
const platform::TimePoint kNow = platform::timeFromSecondsSince1970(1300000000.0);
const platform::TimePoint kJuly20 = platform::timeFromSecondsSince1970(1248098709.0);  // 2009-07-20T14:05:09Z

class QuickPatch : public testing::Test {
protected:
    // setClockSource hands back the source it replaced; keeping it lets TearDown restore it, so
    // later tests do not see a frozen clock.
    void SetUp() override { previous_ = platform::setClockSource([] { return kNow; }); }
    void TearDown() override { platform::setClockSource(previous_); }

    // The shape of a quick patch read from nothing: no devices, name "-", format 0, and a date
    // taken from the fixed clock rather than left unset.
    static void expectEmpty(const ZoQuickPatch& qp) {
        EXPECT_TRUE(qp.empty());
        EXPECT_EQ(qp.name(), "-");
        EXPECT_EQ(qp.format, 0.0f);
        ASSERT_TRUE(qp.modDate);
        EXPECT_EQ(*qp.modDate, kNow);
    }

private:
    std::function<platform::TimePoint()> previous_;
};

TEST_F(QuickPatch, ReadsDevicesAndComponentsOfAFile) {
    const ZoQuickPatch qp = ZoQuickPatch::quickPatchFromPath(std::string(TINDRA_TEST_DATA) + "/bundle/Acme Quad.ZoQpat");
    EXPECT_EQ(qp.name(), "Acme-Spot 1");
    EXPECT_FLOAT_EQ(qp.format, 0.7f);
    ASSERT_TRUE(qp.modDate);
    EXPECT_EQ(*qp.modDate, kJuly20);
    EXPECT_FALSE(qp.empty());
    // Each device line is followed by its components; a device with no components, like Empty,
    // prints its line alone.
    EXPECT_EQ(qp.description(),
              "ZoQuickPatch - name: Acme-Spot 1 date: 2009-07-20 14:05:09 +0000  format: 0.700000\n"
              "  QP Device name: Quad  dmxCount: 48  preselected: YES\n"
              "  QP Component - Cell A  chan \u2206: 0  dmx \u2206: 0  loc x \u2206: 1  loc y \u2206: 2\n"
              "  QP Component - Cell B  chan \u2206: 4464  dmx \u2206: 12  loc x \u2206: 3  loc y \u2206: 2\n"
              "  QP Component - Cell C  chan \u2206: 2  dmx \u2206: 24  loc x \u2206: 0  loc y \u2206: 0\n"
              "  QP Device name: Pair  dmxCount: 12  preselected: NO\n"
              "  QP Component - Left  chan \u2206: 1  dmx \u2206: 0  loc x \u2206: -2  loc y \u2206: -1\n"
              "  QP Device name: Empty  dmxCount: 0  preselected: NO");
    const ZoQuickPatchDevice quad = qp.deviceWithName("Quad");
    // Equals the largest component channel offset of Quad, max(0, 4464, 2) = 4464.
    EXPECT_EQ(quad.maxChannelOffset, 4464);
    EXPECT_EQ(quad.components[1].locationOffset.x, 3.0f);
    EXPECT_EQ(quad.components[1].locationOffset.y, 2.0f);
    EXPECT_TRUE(qp.deviceWithName("Empty").empty());
    EXPECT_EQ(qp.deviceWithName("Empty").maxChannelOffset, 0);
    // Lookup is case-sensitive: "quad" finds nothing and yields a device with an empty name and no
    // components instead of failing.
    const ZoQuickPatchDevice missing = qp.deviceWithName("quad");
    EXPECT_TRUE(missing.name.empty());
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(qp.devices.size(), 3u);
}

TEST_F(QuickPatch, UnreadableInputGivesAnEmptyQuickPatch) {
    // Empty bytes, plain text, binary bytes and a declaration without a root element all give the
    // empty shape.
    for (const std::string& bytes : {std::string(), std::string("not xml at all"), std::string("\x00\x01\x02", 3),
                                    std::string("<?xml version=\"1.0\"?>")}) {
        expectEmpty(ZoQuickPatch::quickPatchFromData(bytes));
    }
    expectEmpty(ZoQuickPatch::quickPatchFromPath("/nonexistent/x.ZoQpat"));
}

TEST_F(QuickPatch, DatesAndDevices) {
    const ZoQuickPatch noChronicle = ZoQuickPatch::quickPatchFromData(R"(<qp name="Spot 1" manufacturer="Acme"/>)");
    EXPECT_TRUE(noChronicle.empty());
    // The name joins manufacturer and name with "-".
    EXPECT_EQ(noChronicle.name(), "Acme-Spot 1");
    ASSERT_TRUE(noChronicle.modDate);
    // With no chronicle at all the date falls back to the clock's time.
    EXPECT_EQ(*noChronicle.modDate, kNow);

    // A chronicle without mod_date gives no date, not the clock's time, and a date ending in "Z"
    // is not read either.
    EXPECT_FALSE(ZoQuickPatch::quickPatchFromData(R"(<qp><chronicle/></qp>)").modDate);
    EXPECT_FALSE(ZoQuickPatch::quickPatchFromData(R"(<qp><chronicle mod_date="2009-07-20T14:05:09Z"/></qp>)").modDate);
    // Only the root's first chronicle counts.
    const ZoQuickPatch nested = ZoQuickPatch::quickPatchFromData(
        R"(<qp><x><chronicle mod_date="2009-07-20T14:05:09+00:00"/></x><chronicle/><chronicle mod_date="2009-07-20T14:05:09+00:00"/></qp>)");
    // The chronicle nested in <x> is ignored, and the root's first chronicle has no date, so the
    // later dated one is never used.
    EXPECT_FALSE(nested.modDate);
    // Compound devices count only as children of the root.
    EXPECT_TRUE(ZoQuickPatch::quickPatchFromData(R"(<qp><x><compound_device name="deep"/></x></qp>)").empty());
}

TEST_F(QuickPatch, MalformedMarkupIsReadByTheRecoveringReading) {
    const ZoQuickPatch qp = ZoQuickPatch::quickPatchFromData(
        R"(<qp name="A" manufacturer="B"><compound_device name="x"><device option="o" channel_offset="3" location_offset="7.9">)");
    EXPECT_EQ(qp.name(), "B-A");
    ASSERT_EQ(qp.devices.size(), 1u);
    ASSERT_EQ(qp.devices[0].components.size(), 1u);
    EXPECT_EQ(qp.devices[0].components[0].channelOffset, 3);
    // "7.9" becomes 7, so the fraction is cut off, and the missing second number leaves y at 0.
    EXPECT_EQ(qp.devices[0].components[0].locationOffset.x, 7.0f);
    EXPECT_EQ(qp.devices[0].components[0].locationOffset.y, 0.0f);
}

TEST_F(QuickPatch, HugeOffsetsAndFormatsStayDefined) {
    const ZoQuickPatch qp = ZoQuickPatch::quickPatchFromData(
        R"(<qp format="1e300"><compound_device number_of_dmx_channels="-1"><device location_offset="1e30 -1e30" )"
        R"(channel_offset="99999999999"/><device x_offset="2147483647" location_offset="nan inf"/></compound_device></qp>)");
    ASSERT_EQ(qp.devices.size(), 1u);
    // The DMX count of -1 comes back as 65535.
    EXPECT_EQ(qp.devices[0].dmxCount, 65535);
    const std::string d = qp.description();
    // 1e30 and -1e30 show up as the int limits 2147483647 and -2147483648.
    EXPECT_NE(d.find("loc x \u2206: 2147483647  loc y \u2206: -2147483648"), std::string::npos) << d;
}

TEST_F(QuickPatch, NeverReadsExternalEntities) {
    oracle::TempDir dir;
    ASSERT_TRUE(oracle::writeFile(dir.file("secret.txt"), std::string("SECRET")));
    // The SYSTEM entity names a temporary file holding SECRET; that text never reaches any field
    // of the description.
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE qp [<!ENTITY x SYSTEM \"file://" + dir.file("secret.txt") +
                            "\">]>\n<qp name=\"&x;\" manufacturer=\"M\"><compound_device name=\"&x;\"/></qp>";
    const ZoQuickPatch qp = ZoQuickPatch::quickPatchFromData(xml);
    EXPECT_EQ(qp.description().find("SECRET"), std::string::npos) << qp.description();
}

} // namespace
