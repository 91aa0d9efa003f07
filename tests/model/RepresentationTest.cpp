/*
 * Checks the XML that a profile's representations element writes, using FakeDocument to build a
 * profile with parameters, their encoders and defaults, then comparing toXML output against exact
 * strings. The first argument of toXML is the indent depth in tabs. While a FixedRandomSource is
 * alive, the generated value_ids come out as the fixed IGNORE_ strings that the expectations spell
 * out. The tests cover the encoder's attributes and child elements, when a basic profile leaves
 * encoders out, the intensity encoder's special case, replacing the shutter buttons, button names,
 * and the order of the whole element.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDocument.h"
#include "model/ZoKemButton.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemEncoderDefault.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemRepresentation.h"

using platform::Text;

TEST(Representation, FreshRepresentationsAtDepth) {
    FixedRandomSource fixed;
    auto profile = ZoKemProfile::create();
    // Depth 1 puts one tab before the outer tags and two before the encoder's tags, so each depth
    // level adds one tab to every written line.
    EXPECT_EQ(profile->representations()->toXML(1),
              "\t<representations>\n"
              "\t\t<encoder value_id=\"IGNORE_abcdefghijkl\">\n"
              "\t\t</encoder>\n"
              "\t</representations>\n");
    // A basic profile without a document finds no parameter for any encoder.
    profile->setIsBasicProfile(true);
    EXPECT_EQ(profile->representations()->toXML(0), "<representations>\n</representations>\n");
    // With a document the intensity encoder is found and written.
    FakeDocument doc(profile);
    // Four lines: the representations open and close tags around the intensity encoder, which
    // writes only its own open and close lines.
    EXPECT_EQ(FakeDocument::lines(profile->representations()->toXML(0)).size(), 4u);
}

TEST(Representation, EncoderWriter) {
    FixedRandomSource fixed;
    FakeDocument doc;
    auto p = doc.addParam("1");
    p->createReferencedEncoder();  // IGNORE_KLMNOPQRSTUV
    ZoKemEncoder& e = *p->encoder();

    // Each case pairs a change to a fresh encoder with the exact text that encoder must then write
    // at depth 1.
    struct Case {
        const char* what;
        std::function<void(ZoKemEncoder&)> change;
        const char* xml;
    };
    // A new encoder writes sensitivity "1" and an invert_sensitivity child. A negative sensitivity
    // drops the attribute, while an absent one writes "(null)". With no children the tag closes
    // itself, and when present the flags come in the order reverse, invert_sensitivity, wrap.
    const Case cases[] = {
        {"new encoder", [](ZoKemEncoder&) {},
         "\t<encoder value_id=\"IGNORE_KLMNOPQRSTUV\" sensitivity=\"1\">\n\t\t<invert_sensitivity/>\n\t</encoder>\n"},
        {"negative sensitivity", [](ZoKemEncoder& x) { x.setSensitivity(Text("-1")); },
         "\t<encoder value_id=\"IGNORE_KLMNOPQRSTUV\">\n\t\t<invert_sensitivity/>\n\t</encoder>\n"},
        {"absent sensitivity", [](ZoKemEncoder& x) { x.setSensitivity(Text()); },
         "\t<encoder value_id=\"IGNORE_KLMNOPQRSTUV\" sensitivity=\"(null)\">\n\t\t<invert_sensitivity/>\n"
         "\t</encoder>\n"},
        {"no flags, no defaults",
         [](ZoKemEncoder& x) {
             x.setInvert_sensitivity(false);
             x.setName(Text("Pan"));
         },
         "\t<encoder value_id=\"IGNORE_KLMNOPQRSTUV\" sensitivity=\"1\" name=\"Pan\"/>\n"},
        {"all flags",
         [](ZoKemEncoder& x) {
             x.setReverse(true);
             x.setWrap(true);
         },
         "\t<encoder value_id=\"IGNORE_KLMNOPQRSTUV\" sensitivity=\"1\">\n\t\t<reverse/>\n\t\t<invert_sensitivity/>\n"
         "\t\t<wrap/>\n\t</encoder>\n"},
    };
    for (const auto& c : cases) {
        // A fresh encoder per case keeps earlier changes from carrying into later expectations.
        // Copying e's value_id gives every expected string the same identifier.
        auto fresh = ZoKemElementObject::create<ZoKemEncoder>(doc.profile->representations().get());
        fresh->setValue_id(e.value_id());
        c.change(*fresh);
        EXPECT_EQ(fresh->toXML(1), c.xml) << c.what;
    }

    // Defaults come first, then the flags; a default's button only when "top" or "bottom".
    p->createShortcutAndDefaultWithLabel(Text("top"));     // IGNORE_WXYZ01234567
    // Only the "top" label yields a button attribute; the "middle" default is written without one.
    p->createShortcutAndDefaultWithLabel(Text("middle"));  // IGNORE_89abcdefghij
    EXPECT_EQ(e.toXML(0),
              "<encoder value_id=\"IGNORE_KLMNOPQRSTUV\" sensitivity=\"1\">\n"
              "\t<default value_id=\"IGNORE_WXYZ01234567\" button=\"top\"/>\n"
              "\t<default value_id=\"IGNORE_89abcdefghij\"/>\n"
              "\t<invert_sensitivity/>\n"
              "</encoder>\n");
    // description is the opening tag alone, with name before sensitivity, unlike toXML. The name
    // was never set, so it reads "(null)".
    EXPECT_EQ(e.description(), "<encoder value_id=\"IGNORE_KLMNOPQRSTUV\" name=\"(null)\" sensitivity=\"1\">");
}

TEST(Representation, IntensityEncoderNeverWritesItsSensitivity) {
    FakeDocument doc;
    auto& rep = *doc.profile->representations();
    // FakeDocument places the intensity encoder first in the encoder list.
    ZoKemEncoder& intensity = *rep.encoders().front();
    EXPECT_TRUE(intensity.isIntensityEncoder());
    intensity.setSensitivity(Text("71"));
    auto l = FakeDocument::lines(intensity.toXML(0));
    // Two lines, open and close, because the intensity encoder has no invert_sensitivity child
    // here and no sensitivity attribute even after 71 was set.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1], "</encoder>");
    EXPECT_EQ(l[0].find("sensitivity"), std::string::npos);

    auto other = ZoKemElementObject::create<ZoKemEncoder>(&rep);
    EXPECT_FALSE(other->isIntensityEncoder()) << "absent value_id";
    // Clearing the intensity parameter's range identifier makes the same encoder stop counting as
    // the intensity encoder.
    doc.profile->mappings()->intensityParam()->linear_range()->setElementID(Text());
    EXPECT_FALSE(intensity.isIntensityEncoder()) << "absent range identifier";
}

TEST(Representation, EncoderOmissionInABasicProfile) {
    FakeDocument doc;
    auto& rep = *doc.profile->representations();
    auto ref = doc.addParam("1");
    ref->createReferencedEncoder();
    // A parameter named "None" is a reference entry, whose encoder a basic profile leaves out.
    ref->setParam_name(Text("None"));
    auto orphan = ZoKemElementObject::create<ZoKemEncoder>(&rep);
    orphan->setValue_id(Text("IGNORE_nobodyhere00"));
    rep.insertObjectInEncodersAtIndex(orphan, rep.countOfEncoders());

    // In a basic profile both encoders write the empty string; otherwise both write their XML.
    for (bool basic : {true, false}) {
        doc.profile->setIsBasicProfile(basic);
        EXPECT_EQ(ref->encoder()->toXML(1).empty(), basic);
        EXPECT_EQ(orphan->toXML(1).empty(), basic);
    }
}

// A basic profile's whole write matches each encoder with its parameter once for them all: it
// writes what each encoder writes on its own (through the document's lookup), in the encoders'
// order, leaving out those of reference entries, those that drive no parameter and those without a
// value_id; an encoder of a parameter whose range another parameter before it shares is written.
TEST(Representation, AWholeWriteOfABasicProfileWritesWhatEachEncoderWrites) {
    FakeDocument doc;
    doc.profile->setIsBasicProfile(true);
    auto& rep = *doc.profile->representations();
    std::vector<std::string> kept = {rep.encoders().front()->value_id().str()};  // the intensity encoder
    // Parameters "2" to "61", with every fifth one 16-bit. The values i = 3, 10, 17, …, 59 give
    // nine reference entries, so 51 loop encoders plus the intensity encoder are kept.
    for (int i = 0; i < 60; ++i) {
        auto p = doc.addParam(std::to_string(i + 2).c_str(), i % 5 == 0 ? "16" : "8");
        p->createReferencedEncoder();
        p->createShortcutAndDefaultWithLabel(Text("top"));
        if (i % 7 == 3) p->setParam_name(Text("None"));  // a reference entry
        else kept.push_back(p->encoder()->value_id().str());
    }
    const auto encoder = [&](Text valueID) {
        auto e = ZoKemElementObject::create<ZoKemEncoder>(&rep);
        e->setValue_id(std::move(valueID));
        return e;
    };
    // Strays: one of no parameter in the middle of the list, a second encoder of a parameter and
    // one without a value_id at its end.
    const Text second = doc.profile->mappings()->params()[12]->linear_range()->elementID();
    // Inserted at index 7, it drives no parameter and is not in kept.
    rep.insertObjectInEncodersAtIndex(encoder(Text("IGNORE_nobodyhere00")), 7);
    rep.insertObjectInEncodersAtIndex(encoder(second), rep.countOfEncoders());
    kept.push_back(second.str());
    rep.insertObjectInEncodersAtIndex(encoder(Text()), rep.countOfEncoders());
    // A parameter that shares the range of one before it: its encoder finds that one.
    FakeDocument::twinOf(*doc.profile->mappings(), *doc.profile->mappings()->params()[1]);

    // The expectation is built from each encoder's own toXML(1) in list order. Skipped encoders
    // contribute the empty string, so any difference between the whole write and the
    // encoder-by-encoder write shows up here.
    std::string oneByOne = "<representations>\n";
    for (const auto& e : rep.encoders()) oneByOne += e->toXML(1);
    oneByOne += "</representations>\n";
    const std::string whole = rep.toXML(0);
    EXPECT_EQ(whole, oneByOne);
    std::vector<std::string> written;
    for (const std::string& line : FakeDocument::lines(whole))
        if (line.rfind("\t<encoder value_id=\"", 0) == 0) written.push_back(line.substr(20, line.find('"', 20) - 20));
    EXPECT_EQ(written, kept);
}

TEST(Representation, ButtonsAndShutterReplacement) {
    FakeDocument doc;
    auto& rep = *doc.profile->representations();
    auto make = [&](const char* name, const char* id) {
        auto b = ZoKemElementObject::create<ZoKemButton>(&rep);
        b->setName(Text(name));
        b->setValue_id(Text(id));
        return b;
    };
    auto reset = make("reset", "fixture_reset_all");
    rep.insertObjectInButtonsAtIndex(reset, 0);
    // The list holds only reset, so there is no shutter-open button to find.
    EXPECT_EQ(rep.shutterOpenButton(), nullptr);

    auto open1 = make("shutter_open", "IGNORE_a");
    // With no shutter-open button present, the new one is appended after reset at index 1.
    rep.setShutterOpenButton(open1);
    ASSERT_EQ(rep.countOfButtons(), 2u);
    EXPECT_EQ(rep.buttons()[1], open1) << "no shutter-open button yet: appended";

    // This button has the same name and value_id as open1, so it compares equal to it even though
    // it is a separate object.
    rep.insertObjectInButtonsAtIndex(make("shutter_open", "IGNORE_a"), 2);  // a duplicate, equal to open1
    rep.insertObjectInButtonsAtIndex(make("lamp_douse", "lamp_douse"), 3);
    auto open2 = make("shutter_open", "IGNORE_b");
    // Both buttons equal to open1 (indices 1 and 2) are removed and open2 takes index 1, so four
    // buttons become three and lamp_douse moves up to index 2.
    rep.setShutterOpenButton(open2);
    ASSERT_EQ(rep.countOfButtons(), 3u) << "every button equal to the old one goes";
    EXPECT_EQ(rep.buttons()[1], open2) << "in the old one's place";
    EXPECT_EQ(rep.buttons()[2]->name(), "lamp_douse");

    // Setting the current button again neither adds nor removes any.
    rep.setShutterOpenButton(open2);
    EXPECT_EQ(rep.countOfButtons(), 3u);

    auto closed = make("shutter_closed", "IGNORE_c");
    rep.setShutterClosedButton(closed);
    EXPECT_EQ(rep.shutterClosedButton(), closed);
    EXPECT_EQ(rep.shutterOpenButton(), open2);

    EXPECT_EQ(closed->toXML(2), "\t\t<button value_id=\"IGNORE_c\" name=\"shutter_closed\"/>\n");
    auto blank = ZoKemElementObject::create<ZoKemButton>(&rep);
    // Unset name and value_id are written as "(null)".
    EXPECT_EQ(blank->toXML(0), "<button value_id=\"(null)\" name=\"(null)\"/>\n");
    EXPECT_TRUE(blank->isEqual(*blank));
    // A blank button equals itself but not another blank button, since absent texts never compare
    // equal.
    EXPECT_FALSE(blank->isEqual(*ZoKemElementObject::create<ZoKemButton>(&rep))) << "absent texts equal nothing";
}

TEST(Representation, ButtonNames) {
    auto profile = ZoKemProfile::create();
    auto b = ZoKemElementObject::create<ZoKemButton>(profile->representations().get());
    ASSERT_EQ(ZoKemButton::buttonNames().size(), 5u);
    for (const auto& n : ZoKemButton::buttonNames()) EXPECT_TRUE(b->validateName(Text(n)));
    // Matching is exact: wrong case, a bare prefix, the empty text and a trailing space all fail.
    for (const char* n : {"Reset", "shutter", "", "lamp_strike "}) EXPECT_FALSE(b->validateName(Text(n))) << n;
    EXPECT_FALSE(b->validateName(Text()));
}

TEST(Representation, WholeElementOrder) {
    FakeDocument doc;
    auto& rep = *doc.profile->representations();
    auto p = doc.addParam("1", "8", "Pan");
    p->createReferencedEncoder();
    auto b = ZoKemElementObject::create<ZoKemButton>(&rep);
    b->setName(Text("reset"));
    b->setValue_id(Text("fixture_reset_all"));
    rep.insertObjectInButtonsAtIndex(b, 0);
    auto l = FakeDocument::lines(rep.toXML(0));
    // Eight lines: the outer open tag, the intensity encoder's two lines, Pan's three (open,
    // invert_sensitivity, close), the button, and the outer close. Encoders therefore come before
    // buttons.
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0], "<representations>");
    EXPECT_EQ(l[1].rfind("\t<encoder value_id=", 0), 0u);  // intensity
    EXPECT_EQ(l[3].rfind("\t<encoder value_id=", 0), 0u);  // Pan
    EXPECT_EQ(l[6], "\t<button value_id=\"fixture_reset_all\" name=\"reset\"/>");
    EXPECT_EQ(l[7], "</representations>");
}
