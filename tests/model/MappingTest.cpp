/*
 * Tests the mappings element: its fresh XML and the state behind it, including the intensity
 * parameter with its encoder and the two shutter shortcuts. It covers the intensity parameter's
 * writer and the DMX channel count, which validation and the setter keep at or above the highest
 * channel in use unless the document's override flag is set. It also covers lookups of the
 * shutter, pan and tilt parameters, and one well-formedness check across mappings, control macros
 * and representations. FixedRandomSource makes generated identifiers predictable where the
 * expected text contains them.
 */
#include <gtest/gtest.h>

#include "FakeDocument.h"
#include "XmlCheck.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemRepresentation.h"
#include "model/ZoKemShortcut.h"
#include "model/ZoKemStep.h"

using platform::Text;

// With the fixed random source, the intensity range and the two shutter shortcuts draw their
// identifiers in that order.
TEST(Mapping, FreshMappingAtDepth) {
    FixedRandomSource fixed;
    auto profile = ZoKemProfile::create();
    ZoKemMapping& m = *profile->mappings();
    EXPECT_EQ(m.toXML(1),
              "\t<mappings number_of_dmx_channels=\"0\">\n"
              "\t\t<param param_name=\"Intensity\" short_label=\"Ints\" dmx_channel=\"0\" home_value=\"0\" "
              "bits=\"8\">\n"
              "\t\t\t<profile_editor intensity_mode=\"0\" control_mode=\"0\"/>\n"
              "\t\t\t<linear_range id=\"IGNORE_abcdefghijkl\" short_label=\"Ints\">\n"
              "\t\t\t</linear_range>\n"
              "\t\t</param>\n"
              "\t</mappings>\n");

    // The constructed state behind that text.
    auto intensity = m.intensityParam();
    // The intensity channel is held as empty but written as "0". Its encoder is the first encoder
    // of the representations.
    EXPECT_EQ(intensity->dmx_channel(), "");
    EXPECT_EQ(intensity->encoder(), profile->representations()->encoders().front());
    EXPECT_EQ(intensity->encoder()->sensitivity(), "1");
    EXPECT_EQ(intensity->parent(), &m);
    EXPECT_EQ(m.shutterOpenShortcut()->label(), "open");
    EXPECT_EQ(m.shutterOpenShortcut()->select(), "");
    EXPECT_EQ(m.shutterOpenShortcut()->elementID(), "IGNORE_mnopqrstuvwx");
    EXPECT_EQ(m.shutterClosedShortcut()->label(), "closed");
    EXPECT_EQ(m.shutterClosedShortcut()->elementID(), "IGNORE_yzABCDEFGHIJ");
    EXPECT_EQ(m.shutterClosedShortcut()->parent(), &m);
    EXPECT_FALSE(m.phantomPan());
    EXPECT_EQ(m.countOfParams(), 0u);
}

// The intensity writer puts home_value before bits. control_mode is written as "-1" whenever
// intensity_mode is "4", otherwise as held.
TEST(Mapping, IntensityWriterDetails) {
    auto profile = ZoKemProfile::create();
    auto intensity = profile->mappings()->intensityParam();
    intensity->setDmx_channel(Text("7"));
    intensity->setBits(Text("16"));
    intensity->setIntensity_mode(Text("4"));
    intensity->setControl_mode(Text("2"));
    auto l = FakeDocument::lines(intensity->toXML(0));
    EXPECT_EQ(l[0], "<param param_name=\"Intensity\" short_label=\"Ints\" dmx_channel=\"7\" home_value=\"0\" bits=\"16\">");
    EXPECT_EQ(l[1], "\t<profile_editor intensity_mode=\"4\" control_mode=\"-1\"/>");
    intensity->setIntensity_mode(Text("3"));
    EXPECT_EQ(FakeDocument::lines(intensity->toXML(0))[1], "\t<profile_editor intensity_mode=\"3\" control_mode=\"2\"/>");

    // Always a param, never a reference entry; the channel "0" stands for no channel.
    intensity->setParam_name(Text("None"));
    intensity->setDmx_channel(Text());
    EXPECT_EQ(FakeDocument::lines(intensity->toXML(0))[0],
              "<param param_name=\"None\" short_label=\"Ints\" dmx_channel=\"0\" home_value=\"0\" bits=\"16\">");
}

TEST(Mapping, ChannelCountValidation) {
    FakeDocument doc;
    doc.loadWindow();
    ZoKemMapping& m = *doc.profile->mappings();
    // A parameter on channel 12 makes 12 the highest channel in use.
    auto p = doc.addParam("12");
    struct Case { const char* held; bool overridden; Text proposed; const char* result; };
    // A number below the highest channel becomes the larger of the held count and 12, so held "8"
    // gives "12" and held "14" gives "14". With the override flag, "10" is accepted. Non-numbers
    // keep the held count, and an empty proposal behaves like a low number.
    const Case cases[] = {
        {"8", false, Text("10"), "12"},  {"14", false, Text("10"), "14"}, {"8", true, Text("10"), "10"},
        {"14", false, Text("1a"), "14"}, {"14", false, Text("20"), "20"}, {"14", false, Text("12"), "12"},
        {"14", true, Text("x"), "14"},   {"8", false, Text(""), "12"},
    };
    for (const auto& c : cases) {
        // The override is on while the held count is set, so a count below the highest channel can
        // be stored for the case.
        doc.autoDmxOverride = true;
        m.setNumber_of_dmx_channels(Text(c.held));
        doc.autoDmxOverride = c.overridden;
        Text v = c.proposed;
        EXPECT_TRUE(m.validateNumber_of_dmx_channels(v));
        EXPECT_EQ(v, c.result) << c.held << " " << c.proposed.str();
    }
    (void)p;
}

TEST(Mapping, ChannelCountSetterRefusesBelowTheHighestChannel) {
    FakeDocument doc;
    doc.loadWindow();
    ZoKemMapping& m = *doc.profile->mappings();
    // A 16-bit parameter on 5 also occupies 6, so the count becomes "6".
    doc.addParam("5", "16");
    doc.updateMaxDmxChannel();  // as the parameter pane does after adding
    doc.undo.endEventGroup();
    const std::size_t undoSteps = doc.undo.undoCount();
    EXPECT_EQ(m.number_of_dmx_channels(), "6");
    // Without the override the setter refuses a count below 6 and keeps "6", while "9" is
    // accepted.
    m.setNumber_of_dmx_channels(Text("3"));
    EXPECT_EQ(m.number_of_dmx_channels(), "6");
    m.setNumber_of_dmx_channels(Text("9"));
    EXPECT_EQ(m.number_of_dmx_channels(), "9");
    doc.autoDmxOverride = true;
    m.setNumber_of_dmx_channels(Text("3"));
    EXPECT_EQ(m.number_of_dmx_channels(), "3");
    doc.undo.endEventGroup();
    EXPECT_EQ(doc.undo.undoCount(), undoSteps) << "the count registers no undo";
}

// shutterParam searches listed parameters before the intensity parameter. panParam and tiltParam
// return the first listed parameter with that name and never look at the intensity parameter.
TEST(Mapping, ShutterPanAndTiltLookups) {
    FakeDocument doc;
    ZoKemMapping& m = *doc.profile->mappings();
    auto intensity = m.intensityParam();
    EXPECT_EQ(m.shutterParam(), nullptr);
    intensity->setIsShutterParam(true);
    EXPECT_EQ(m.shutterParam(), intensity);
    auto a = doc.addParam("1", "8", "Pan");
    auto b = doc.addParam("2", "8", "Pan");
    auto t = doc.addParam("3", "8", "Tilt");
    b->setIsShutterParam(true);
    EXPECT_EQ(m.shutterParam(), b) << "a listed parameter first";
    EXPECT_EQ(m.panParam(), a);
    EXPECT_EQ(m.tiltParam(), t);
    // A parameter that is no longer a parameter reads its name as "None", so the tilt lookup finds
    // nothing.
    t->setIsParam(false);  // a reference entry reads "None"
    EXPECT_EQ(m.tiltParam(), nullptr);
    intensity->setParam_name(Text("Pan"));
    a->setParam_name(Text("Zoom"));
    EXPECT_EQ(m.panParam(), b) << "the intensity parameter is not searched";
}

// The well-formedness oracle: the model's elements, with values that need escaping, as one
// document for xmllint.
TEST(Mapping, WrittenElementsAreWellFormedXml) {
    // Builds one basic profile that exercises every writer: escaped labels, an encoder with two
    // defaults, a reference entry and a strike step on the 16-bit parameter's first channel.
    FakeDocument doc;
    doc.profile->setIsBasicProfile(true);
    auto p = doc.addParam("2", "16", "Gobo_Wheel");
    p->setShort_label(Text("G<&>\""));
    p->createReferencedEncoder();
    p->createShortcutAndDefaultWithLabel(Text("top"));
    p->createShortcutAndDefaultWithLabel(Text("bottom"));
    p->linear_range()->topShortcut()->setLabel(Text("open & <shut>"));
    doc.addParam("4", "8", "None");
    auto step = ZoKemElementObject::create<ZoKemStep>(doc.profile->mappings().get());
    step->setChannel(Text("2"));
    auto& strike = *doc.profile->control_macros()->strikeMacro();
    strike.insertObjectInMacroObjectsAtIndex(step, 0);
    strike.setLabel(Text("\"strike\""));

    // The three blocks are siblings at depth 1, so the root element is added to make one parsable
    // document.
    std::string xml = "<root>\n" + doc.profile->mappings()->toXML(1) + doc.profile->control_macros()->toXML(1) +
                      doc.profile->representations()->toXML(1) + "</root>\n";
    EXPECT_TRUE(xmlIsWellFormed(xml)) << xml;
    EXPECT_NE(xml.find("short_label=\"G&lt;&amp;&gt;&quot;\""), std::string::npos);
    EXPECT_NE(xml.find("<step param_name=\"Gobo_Wheel\" value=\"0\"/>"), std::string::npos);
}
