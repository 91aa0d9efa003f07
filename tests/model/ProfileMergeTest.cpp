#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "FakeDocument.h"
#include "XmlCheck.h"
#include "model/ProfileMerge.h"
#include "model/ZoKem3DBeam.h"
#include "model/ZoKem3DDraw.h"
#include "model/ZoKem3DFocus.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemComment.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfileLoader.h"
#include "model/ZoKemStep.h"

using platform::Text;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kMergeData = std::string(TINDRA_TEST_DATA) + "/merge/";

std::shared_ptr<ZoKemParam> paramOnChannel(const ZoKemProfile& profile, const char* channel) {
    for (const auto& p : profile.mappings()->params())
        if (p->dmx_channel() == channel) return p;
    return nullptr;
}

// The edits a user makes to the library wash profile, all through the model's setters with the
// document attached, as the editor's panes make them.
void editWashProfile(FakeDocument& doc) {
    ZoKemProfile& p = *doc.profile;
    p.setName(Text("Lumen 300 Wash & Beam"));
    p.setShort_name(Text("LM300B"));
    p.setOption(Text("Ext <16 bit>"));

    p.chronicle()->setMod_date(Text("2024-05-06T07:08:09+00:00"));
    auto edit = p.chronicle()->addEditsObject();
    edit->setDts(Text("2024-05-06T07:08:09+00:00"));
    edit->setEditText(Text("Pan label \"P&T\", zoom moved"));

    p.patch()->notation()->comment()->setComment(Text("Needs firmware 3.4 <or later> & a fan check\n"));

    auto pan = paramOnChannel(p, "3");
    pan->setShort_label(Text("P&T"));
    pan->setHome_value(Text("30000"));
    // Read from the `label` attribute; the file has no short_label or home_value of its own.
    paramOnChannel(p, "7")->setShort_label(Text("Colour"));
    paramOnChannel(p, "5")->setReverse(true);
    // The zoom moves to channel 11 and the gobo is removed: their elements keep the file's values.
    auto zoom = paramOnChannel(p, "10");
    zoom->setDmx_channel(Text("11"));
    zoom->setShort_label(Text("Zm"));
    auto& params = p.mappings()->params();
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i]->dmx_channel() == "8") p.mappings()->removeObjectFromParamsAtIndex(i);
    paramOnChannel(p, "4")->setShort_label(Text("PanF"));
    // An absent label: the file's own label stays.
    paramOnChannel(p, "14")->setShort_label(Text());

    auto strike = p.control_macros()->strikeMacro();
    auto step = ZoKemElementObject::create<ZoKemStep>(strike.get());
    step->setParam_name(Text("Shutter"));
    step->setValue(Text("255"));
    strike->insertObjectInMacroObjectsAtIndex(step, strike->countOfMacroObjects());

    p.info_3d()->focus()->setTravel_pan(Text("520"));
    p.info_3d()->beam()->setRangeMax(Text("45"));
    p.info_3d()->draw()->setMax_length(Text("15000"));
}

struct EditedWash {
    std::string input;
    std::shared_ptr<ZoKemProfile> profile;
    std::unique_ptr<FakeDocument> doc;
};

EditedWash loadAndEditWash() {
    EditedWash w;
    w.input = readFile(kMergeData + "sanctioned_wash.ZoCtrl");
    w.profile = ZoKemProfileLoader::profileWithData(w.input);
    w.doc = std::make_unique<FakeDocument>(w.profile);
    editWashProfile(*w.doc);
    return w;
}

} // namespace

TEST(ProfileMerge, EditedLibraryProfileMatchesTheExpectedFile) {
    EditedWash w = loadAndEditWash();
    ASSERT_FALSE(w.profile->isBasicProfile());
    const ProfileMergeResult merged = ProfileMerge::mergeEdits(w.profile, w.input);
    ASSERT_TRUE(merged.ok) << merged.error;
    EXPECT_TRUE(merged.error.empty());
    EXPECT_EQ(merged.xml, readFile(kMergeData + "sanctioned_wash.merged.ZoCtrl"));
    EXPECT_TRUE(xmlIsWellFormed(merged.xml));
}
