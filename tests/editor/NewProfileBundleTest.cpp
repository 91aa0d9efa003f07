#include <gtest/gtest.h>

#include <string>

#include "bundle/BundleKeys.h"
#include "bundle/ZoProfileXMLPeek.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "editor/MyDocument.h"
#include "model/ZoKemProfile.h"
#include "platform/ArchiveValue.h"

// A new profile of this editor, once named and completed for saving, is a profile for the
// bundle's peek (a modification date, manufacturer and name, format 0.7) and so is listed in the
// bill of materials of a bundle made from it.
TEST(NewProfileBundle, CompletedNewProfileIsListedInTheBillOfMaterials) {
    MyDocument doc;
    doc.profile()->setName(platform::Text("Spot 1"));
    doc.profile()->setShort_name(platform::Text("S1"));
    ASSERT_TRUE(doc.preSaveProfileCompletion());
    const std::string xml = doc.profile()->toXML(0);

    auto peek = ZoProfileXMLPeek::initWithData(xml);
    ASSERT_TRUE(peek.isProfile()) << xml;
    EXPECT_EQ(peek.fixtureID(), "Basic Profile/Spot 1/-");

    platform::ArchiveDictionary resources;
    resources.set("Spot 1.ZoCtrl", platform::ArchiveValue(platform::ArchiveBytes(xml.begin(), xml.end())));
    auto files = ZoZazuduzUzovoru::kemFileDictionaryFromResourceDictionary(resources);
    ASSERT_TRUE(files);
    const platform::ArchiveValue* bom = files->find(bundle::kBillOfMaterialsKey);
    ASSERT_TRUE(bom && bom->dictionary());
    EXPECT_TRUE(bom->dictionary()->contains("Basic Profile/Spot 1/-"));
}
