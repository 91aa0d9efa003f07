/*
 * Tests link identifiers, which are "IGNORE_" plus 12 characters drawn from a 62-character
 * alphabet and redrawn while already used in the profile. It also covers createReferencedEncoder,
 * which gives a parameter a fresh linear range and an encoder in the representations that names
 * it, and shortcuts paired with encoder defaults under one identifier. Further tests cover
 * parameter equality, the param and reference XML forms, and a round trip through the platform's
 * keyed archive. FixedRandomSource fixes the random values so expected identifiers can be spelled
 * out.
 */
#include <gtest/gtest.h>

#include <set>

#include "FakeDocument.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemEncoderDefault.h"
#include "model/LinkIdentifier.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemRepresentation.h"
#include "model/ZoKemShortcut.h"
#include "platform/KeyedArchive.h"

using platform::Text;

namespace {

// True only for 19 characters: the 7-character "IGNORE_" prefix, with rfind at position 0 testing
// it, followed by 12 ASCII letters or digits.
bool hasIdentifierForm(const std::string& id) {
    if (id.size() != 19 || id.rfind("IGNORE_", 0) != 0) return false;
    for (std::size_t i = 7; i < id.size(); ++i) {
        const char c = id[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

} // namespace

TEST(ParamIdentifiers, FormAndAlphabet) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = LinkIdentifier::newIdentifier(nullptr).str();
        EXPECT_TRUE(hasIdentifierForm(id)) << id;
        seen.insert(id);
    }
    // 200 distinct identifiers from 200 draws, so any repeat within that run fails.
    EXPECT_EQ(seen.size(), 200u);

    // Each character is the alphabet's entry at (random value mod 62).
    FixedRandomSource fixed({0, 25, 26, 51, 52, 61, 62, 63, 123, 124, 0xFFFFFFFFu, 7});
    EXPECT_EQ(LinkIdentifier::newIdentifier(nullptr), "IGNORE_azAZ09ab9adh");
    EXPECT_EQ(LinkIdentifier::genRandStringLength(0), "");
}

// Values 0 to 35 give the three identifiers of the fresh profile. The next twelve repeat the
// intensity range's identifier and are discarded, so the kept draw begins at 40, which is O.
TEST(ParamIdentifiers, AnIdentifierInUseIsDrawnAgain) {
    // The first draw repeats the intensity range's identifier of the profile made just before.
    FixedRandomSource fixed({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                             25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 40});
    FakeDocument doc;  // intensity range "IGNORE_abcdefghijkl", shutter shortcuts next
    auto& mapping = *doc.profile->mappings();
    EXPECT_EQ(mapping.intensityParam()->linear_range()->elementID(), "IGNORE_abcdefghijkl");
    EXPECT_EQ(mapping.shutterOpenShortcut()->elementID(), "IGNORE_mnopqrstuvwx");
    EXPECT_EQ(mapping.shutterClosedShortcut()->elementID(), "IGNORE_yzABCDEFGHIJ");
    // The used-identifier check also finds shortcut identifiers, not only range identifiers.
    EXPECT_TRUE(LinkIdentifier::isUsedInProfile(*doc.profile, "IGNORE_mnopqrstuvwx"));

    auto p = doc.addParam("1");
    p->createReferencedEncoder();
    EXPECT_EQ(p->linear_range()->elementID(), "IGNORE_OPQRSTUVWXYZ") << "the repeated draw was thrown away";
    EXPECT_EQ(p->encoder()->value_id(), p->linear_range()->elementID());
}

// The encoder is appended after the intensity encoder at index 0. The parameter gets a new range,
// so a shortcut added earlier is lost. An 8-bit parameter gets sensitivity "1" and a 16-bit one
// "71".
TEST(ParamEncoder, CreateReferencedEncoder) {
    FakeDocument doc;
    auto& rep = *doc.profile->representations();
    auto p8 = doc.addParam("1", "8");
    auto p16 = doc.addParam("2", "16");
    p8->createShortcutAndDefaultWithLabel(Text("top"));  // made before the encoder: lost with the old range
    auto oldRange = p8->linear_range();
    ASSERT_EQ(oldRange->countOfShortcuts(), 1u);

    p8->createReferencedEncoder();
    p16->createReferencedEncoder();
    ASSERT_EQ(rep.countOfEncoders(), 3u);
    EXPECT_EQ(rep.encoders()[1], p8->encoder());
    EXPECT_EQ(rep.encoders()[2], p16->encoder());
    EXPECT_EQ(p8->encoder()->sensitivity(), "1");
    EXPECT_EQ(p16->encoder()->sensitivity(), "71");
    EXPECT_NE(p8->linear_range(), oldRange);
    EXPECT_EQ(p8->linear_range()->countOfShortcuts(), 0u);
    EXPECT_EQ(p8->linear_range()->parent(), p8.get());
    EXPECT_EQ(p8->encoder()->parent(), &rep);
    EXPECT_NE(p8->linear_range()->elementID(), p16->linear_range()->elementID());

    // A second call, or a parameter whose range an encoder already names, changes nothing.
    auto range = p8->linear_range();
    p8->createReferencedEncoder();
    EXPECT_EQ(p8->linear_range(), range);
    p16->setEncoder(nullptr);
    p16->createReferencedEncoder();
    EXPECT_EQ(rep.countOfEncoders(), 3u);
    EXPECT_EQ(p16->encoder(), nullptr) << "the document found the encoder; the link is not remade";
}

// Each call adds a shortcut to the range and a default to the encoder under one identifier: first
// top, then bottom. A new shortcut has select "0" and label "--".
TEST(ParamEncoder, ShortcutsAndDefaultsShareIdentifiers) {
    FakeDocument doc;
    auto p = doc.addParam("1");
    p->createReferencedEncoder();
    p->createShortcutAndDefaultWithLabel(Text("top"));
    p->createShortcutAndDefaultWithLabel(Text("bottom"));
    auto& range = *p->linear_range();
    auto& enc = *p->encoder();
    ASSERT_EQ(range.countOfShortcuts(), 2u);
    ASSERT_EQ(enc.countOfDefaults(), 2u);
    EXPECT_EQ(range.topShortcut()->elementID(), enc.defaults()[0]->value_id());
    EXPECT_EQ(range.bottomShortcut()->elementID(), enc.defaults()[1]->value_id());
    EXPECT_EQ(enc.defaults()[0]->button(), "top");
    EXPECT_EQ(enc.defaults()[1]->button(), "bottom");
    EXPECT_EQ(range.topShortcut()->select(), "0");
    EXPECT_EQ(range.topShortcut()->label(), "--");
    EXPECT_EQ(range.topShortcut()->parent(), &range);

    // Without a document the shortcut is still added; the default is dropped.
    auto profile = ZoKemProfile::create();
    auto q = FakeDocument::addParamTo(*profile, "1");
    q->createReferencedEncoder();
    q->createShortcutAndDefaultWithLabel(Text("top"));
    EXPECT_EQ(q->linear_range()->countOfShortcuts(), 1u);
    EXPECT_EQ(q->encoder()->countOfDefaults(), 0u);
}

// Top and bottom stay null until created. The range's short label always reads the parameter's,
// and its own setter has no effect.
TEST(ParamEncoder, RangesAndEqualityOfParameters) {
    FakeDocument doc;
    auto p = doc.addParam("1", "8", "Pan");
    p->createReferencedEncoder();
    auto& range = *p->linear_range();
    EXPECT_EQ(range.topShortcut(), nullptr);
    p->createShortcutAndDefaultWithLabel(Text("top"));
    EXPECT_NE(range.topShortcut(), nullptr);
    EXPECT_EQ(range.bottomShortcut(), nullptr);

    p->setShort_label(Text("Pan"));
    EXPECT_EQ(range.short_label(), "Pan");
    range.setShort_label(Text("other"));
    EXPECT_EQ(range.short_label(), "Pan") << "the range's label is the parameter's";

    EXPECT_TRUE(p->containsElementID(range.elementID()));
    EXPECT_FALSE(p->containsElementID(Text("IGNORE_x")));
    p->addElementIDsObject(Text("IGNORE_x"));
    EXPECT_EQ(p->elementIDs().count("IGNORE_x"), 1u);
    p->removeElementIDsObject(Text("IGNORE_x"));
    EXPECT_TRUE(p->elementIDs().empty());

    // Equality needs the same range object and equal shutter flags. An absent home value on both
    // sides still counts as unequal.
    auto q = doc.addParam("1", "8", "Pan");
    q->setShort_label(Text("Pan"));
    EXPECT_TRUE(p->isEqualToParam(*p));
    EXPECT_FALSE(p->isEqualToParam(*q)) << "another range object";
    q->setLinear_range(p->linear_range());
    EXPECT_TRUE(p->isEqualToParam(*q));
    q->setIsShutterParam(true);
    EXPECT_FALSE(p->isEqualToParam(*q));
    q->setIsShutterParam(false);
    q->setHome_value(Text());
    p->setHome_value(Text());
    EXPECT_FALSE(p->isEqualToParam(*q)) << "an absent text equals nothing";
}

// A listed parameter writes bits before home_value. An empty shortcut select is written as "0",
// and labels are escaped.
TEST(ParamXml, ParameterReferenceRangeAndShortcut) {
    FixedRandomSource fixed;
    FakeDocument doc;
    auto p = doc.addParam("3", "16", "Pan");
    p->setShort_label(Text("Pan"));
    p->createReferencedEncoder();  // IGNORE_KLMNOPQRSTUV
    p->createShortcutAndDefaultWithLabel(Text("top"));  // IGNORE_WXYZ01234567
    p->createShortcutAndDefaultWithLabel(Text("bottom"));  // IGNORE_89abcdefghij
    p->linear_range()->bottomShortcut()->setSelect(Text(""));
    p->linear_range()->bottomShortcut()->setLabel(Text("A&B \"x\""));
    EXPECT_EQ(p->toXML(2),
              "\t\t<param param_name=\"Pan\" short_label=\"Pan\" dmx_channel=\"3\" bits=\"16\" home_value=\"0\">\n"
              "\t\t\t<linear_range id=\"IGNORE_KLMNOPQRSTUV\" short_label=\"Pan\">\n"
              "\t\t\t\t<shortcut select=\"0\" label=\"--\" id=\"IGNORE_WXYZ01234567\"/>\n"
              "\t\t\t\t<shortcut select=\"0\" label=\"A&amp;B &quot;x&quot;\" id=\"IGNORE_89abcdefghij\"/>\n"
              "\t\t\t</linear_range>\n"
              "\t\t</param>\n");

    // An absent home value is left out, while an absent short label is written as "(null)".
    p->setHome_value(Text());
    p->setShort_label(Text());
    EXPECT_EQ(FakeDocument::lines(p->toXML(0))[0],
              "<param param_name=\"Pan\" short_label=\"(null)\" dmx_channel=\"3\" bits=\"16\">");

    // Renaming to "None" turns the entry into a one-line reference with only short_label and
    // dmx_channel. Choosing a real name again writes six lines with the old range identifier.
    p->setParam_name(Text("None"));
    p->setShort_label(Text("Ref"));
    EXPECT_EQ(p->toXML(1), "\t<reference short_label=\"Ref\" dmx_channel=\"3\"/>\n");
    // Choosing a name again makes it a parameter with the same range and encoder.
    p->setParam_name(Text("Tilt"));
    EXPECT_EQ(FakeDocument::lines(p->toXML(0)).size(), 6u);
    EXPECT_NE(p->toXML(0).find("IGNORE_KLMNOPQRSTUV"), std::string::npos);
}

// Name, label, channel, an absent home value, bits, the param flag, the range identifier and each
// shortcut's fields survive the archive. Parent links, the encoder, the slotted range, elementIDs
// and referenceParam_name do not come back.
TEST(ParamCoding, RoundTripThroughAKeyedArchive) {
    FakeDocument doc;
    auto p = doc.addParam("9", "16", "Zoom");
    p->setShort_label(Text("Zm"));
    p->setHome_value(Text());
    p->createReferencedEncoder();
    p->createShortcutAndDefaultWithLabel(Text("top"));
    p->createShortcutAndDefaultWithLabel(Text("bottom"));
    // A label with non-ASCII bytes checks that text passes through the archive unchanged.
    p->linear_range()->bottomShortcut()->setLabel(Text("w\xC3\xA9" "de"));
    p->addElementIDsObject(Text("IGNORE_read"));

    auto bytes = platform::archivedDataWithRootObject(platform::ArchiveValue(p->encodeWithCoder()));
    ASSERT_TRUE(bytes.has_value());
    auto value = platform::unarchiveObjectWithData(*bytes);
    ASSERT_TRUE(value.has_value());
    ASSERT_NE(value->dictionary(), nullptr);
    auto q = ZoKemParam::initWithCoder(*value->dictionary());

    EXPECT_EQ(q->param_name(), "Zoom");
    EXPECT_EQ(q->short_label(), "Zm");
    EXPECT_EQ(q->dmx_channel(), "9");
    EXPECT_TRUE(q->home_value().isNull());
    EXPECT_EQ(q->bits(), "16");
    EXPECT_TRUE(q->isParam());
    ASSERT_NE(q->linear_range(), nullptr);
    EXPECT_EQ(q->linear_range()->elementID(), p->linear_range()->elementID());
    ASSERT_EQ(q->linear_range()->countOfShortcuts(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& a = *p->linear_range()->shortcuts()[i];
        const auto& b = *q->linear_range()->shortcuts()[i];
        EXPECT_EQ(b.select(), a.select());
        EXPECT_EQ(b.label(), a.label());
        EXPECT_EQ(b.elementID(), a.elementID());
        EXPECT_EQ(b.parent(), nullptr);
    }
    // Nothing else comes back.
    EXPECT_EQ(q->parent(), nullptr);
    EXPECT_EQ(q->encoder(), nullptr);
    EXPECT_EQ(q->slotted_range(), nullptr);
    EXPECT_TRUE(q->elementIDs().empty());
    EXPECT_TRUE(q->referenceParam_name().isNull());

    p->setParam_name(Text("None"));
    // initWithCoder also takes encodeWithCoder's dictionary directly, and a "None" entry comes
    // back as a reference that keeps "None" as its stored name.
    auto r = ZoKemParam::initWithCoder(p->encodeWithCoder());
    EXPECT_FALSE(r->isParam());
    EXPECT_EQ(r->storedParam_name(), "None");
}
