/*
 * Packs a sample profile and its files into a binary profile with the bundler, reads the blob back
 * with readBinaryProfile part by part, then opens the blob as a document and saves it as a profile
 * bundle. The profile XML is edited first so that its patch names a default configuration and its
 * legacy names hold spaces. A stub converter turns each drawing into text that names its source,
 * so every model record read or saved can be traced to one drawing. FixedClock and the log capture
 * keep the run off the real clock and the system log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DocumentFilesSupport.h"
#include "FixedClock.h"
#include "bundle/ModelConverter.h"
#include "bundle/ZoProfileXMLPeek.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "editor/BinaryProfileContents.h"
#include "model/ProfileMerge.h"
#include "model/ZoKemProfile.h"
#include "platform/SystemLog.h"
#include "platform/XMLDate.h"

using platform::ArchiveDictionary;

namespace {

// Converts a drawing into the records "records of " + the drawing.
class RecordsConverter : public ModelConverter {
public:
    TRef<ZoBlob*> modelBlobFromDrawing(std::span<const std::uint8_t> drawing) override {
        const std::string records = "records of " + std::string(drawing.begin(), drawing.end());
        // The blob's length is the byte count of the records text, so the bytes read back are
        // exactly "records of " plus the drawing.
        return TRef<ZoBlob*>(new ZoBlob(records.data(), static_cast<std::uint32_t>(records.size()), 0, 0, 1, 255, 0, false));
    }
};

} // namespace

// The bundler's binary profile writer and the document's reader agree: every part written is read
// back, and the document opened from it saves a bundle of those parts.
TEST(BinaryProfileRoundTrip, WhatTheWriterWritesTheDocumentOpensAndSaves) {
    FixedClock clock;
    platform::ScopedLogCapture log;
    oracle::TempDir dir;

    std::string xml = readText(samplePath("AuraWash.ZoCtrl"));
    // Replaces the six characters "<patch" and keeps the " icon" attribute after it, so the patch
    // names lib/aura.xml as its default configuration; that file is what comes back as the
    // configuration.
    xml.replace(xml.find("<patch icon"), 6, "<patch default_configuration=\"aura.xml\"");
    // The 30 characters are the whole attribute, quotes included; the new value has a space after
    // the comma and spaces inside a name, and the read expects {"AURA200", "AURA 200 E"}, so that
    // space is dropped and inner spaces are kept.
    xml.replace(xml.find("legacy_name=\"AURA200,AURA200E\""), 30, "legacy_name=\"AURA200, AURA 200 E\"");
    const std::string configuration = "<configuration format=\"0.7\" mod_date=\"2023-11-20T16:45:00+01:00\"/>\n";
    ArchiveDictionary files;
    files.set("lib/Aura.ZoCtrl", bytesValue(xml));
    files.set("lib/MovingHeadWash.svg", bytesValue(readText(resourcePath("icons/MovingHeadWash.svg"))));
    files.set("lib/aura.xml", bytesValue(configuration));
    for (const char* part : {"Head", "Whole", "Base", "Yoke"}) {
        const std::string name = std::string("Generic Wash Medium ") + part + ".dwg";
        files.set("lib/" + name, bytesValue("drawing " + std::string(part)));
    }

    ZoZazuduzUzovoru bundler;
    bundler.setModelConverter(std::make_shared<RecordsConverter>());
    ZoProfileXMLPeek peek = ZoProfileXMLPeek::initWithData(xml);
    ASSERT_TRUE(peek.isProfile());
    // Only the profile's key is passed; the icon, configuration and drawings it refers to are
    // taken from the same dictionary.
    const TRef<ZoBlob*> blob = bundler.buildBlobFromBundleKey("lib/Aura.ZoCtrl", peek, files);
    ASSERT_TRUE(blob);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(blob->GetHeader());
    // The header starts the blob's bytes and totalLength counts all of them, so this copy is the
    // complete file that readBinaryProfile and the document read.
    const std::vector<std::uint8_t> bytes(raw, raw + blob->GetHeader()->totalLength);

    const BinaryProfileContents d = readBinaryProfile(bytes);
    EXPECT_EQ(d.manufacturer, platform::Text("Corvel Lighting"));
    EXPECT_EQ(d.fixtureName, platform::Text("Aura Wash 200"));
    EXPECT_EQ(d.option, platform::Text("Extended"));
    ASSERT_TRUE(d.modDate);
    EXPECT_EQ(platform::xmlDateString(*d.modDate), "2023-11-20T15:45:00+00:00");
    EXPECT_EQ(d.profileXML, xml);
    EXPECT_EQ(d.legacyNames, (std::vector<std::string>{"AURA200", "AURA 200 E"}));
    EXPECT_EQ(d.configuration, platform::ArchiveBytes(configuration.begin(), configuration.end()));
    ASSERT_TRUE(d.files);
    std::vector<std::string> records;
    for (const BinaryProfileFile& f : *d.files)
        records.push_back(f.kind.str() + " " + f.path.str() + " = " + std::string(f.bytes.begin(), f.bytes.end()).substr(0, 24));
    std::sort(records.begin(), records.end());
    // Sorting makes the check independent of the order in which the writer stores files; each
    // value is cut to 24 bytes, so the icon shows only its start. The Base drawing comes back
    // under the kind model_3d_hook.
    EXPECT_EQ(records, (std::vector<std::string>{
                           "icon MovingHeadWash.svg = <?xml version=\"1.0\" enco",
                           "model_3d_head Generic Wash Medium Head.dwg = records of drawing Head",
                           "model_3d_hook Generic Wash Medium Base.dwg = records of drawing Base",
                           "model_3d_whole Generic Wash Medium Whole.dwg = records of drawing Whole",
                           "model_3d_yoke Generic Wash Medium Yoke.dwg = records of drawing Yoke",
                       }));

    // Opened with "Edit" and saved, the bundle holds the records, the configuration and the merge.
    ASSERT_TRUE(oracle::writeFile(dir.file("Aura.ZoPBin"), bytes));
    OpenedDocument o(dir.file("Aura.ZoPBin"), 0);
    ASSERT_TRUE(o.opened);
    std::shared_ptr<EditorError> error;
    ASSERT_TRUE(o.doc.saveToPath(dir.file("Aura.ZoProf"), kProfileBundleType, &error))
        << (error ? error->localizedDescription() : "");
    const auto saved = ZoZazuduzUzovoru::dictionaryFromBundle(dir.file("Aura.ZoProf"));
    ASSERT_TRUE(saved);
    // In the saved bundle the models are stored under .zo3d names, and the profile under
    // "manufacturer - fixture - option" with the merge of the document's profile and the original
    // XML.
    EXPECT_EQ(textOf(saved->find("Generic Wash Medium Head.zo3d")), "records of drawing Head");
    EXPECT_EQ(textOf(saved->find("Generic Wash Medium Base.zo3d")), "records of drawing Base");
    EXPECT_EQ(textOf(saved->find("MovingHeadWash.svg")), readText(resourcePath("icons/MovingHeadWash.svg")));
    EXPECT_EQ(textOf(saved->find("aura.xml")), configuration);
    EXPECT_EQ(textOf(saved->find("Corvel Lighting - Aura Wash 200 - Extended.ZoCtrl")),
              ProfileMerge::mergeEdits(o.doc.profile(), xml).xml);
}
