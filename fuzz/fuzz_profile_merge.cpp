// Merges arbitrary bytes, as the kept XML of a sanctioned profile, with the edits of two models:
// a small edited profile, and the profile loaded from the bytes themselves. A merge that
// succeeds must give a well-formed document that merges again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "model/ProfileMerge.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemComment.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemProfileLoader.h"
#include "platform/XmlEventParser.h"

namespace {

// The seed has a chronicle, a patch notation, mappings with parameters and a reference, control
// macros, representations and 3D info, so merges have each kind of section to carry edits into.
const char* const kSeedProfile =
    "<profile name=\"Seed\" short_name=\"SD\" option=\"A\" manufacturer=\"Maker\">"
    "<chronicle mod_date=\"2011-01-01T00:00:00+00:00\" status=\"p\"><edit person=\"X\" dts=\"1\">first</edit></chronicle>"
    "<patch icon=\"Seed.svg\"><notation><comment>note</comment></notation></patch>"
    "<mappings number_of_dmx_channels=\"4\">"
    "<param param_name=\"Intensity\" short_label=\"Dim\" dmx_channel=\"1\" bits=\"8\">"
    "<linear_range id=\"I1\"/></param>"
    "<param param_name=\"Pan\" short_label=\"Pan\" dmx_channel=\"2\" bits=\"16\" home_value=\"0\">"
    "<linear_range id=\"P1\"><shortcut select=\"0\" label=\"--\" id=\"S1\"/></linear_range></param>"
    "<reference short_label=\"Fine\" dmx_channel=\"3\"/></mappings>"
    "<control_macros><macro_value id=\"lamp_strike\" label=\"strike\"><step param_name=\"Pan\" value=\"9\"/>"
    "<delay seconds=\"2\"/></macro_value></control_macros>"
    "<representations><encoder value_id=\"P1\" sensitivity=\"71\"><default value_id=\"S1\" button=\"top\"/>"
    "<reverse/></encoder><button value_id=\"lamp_strike\" name=\"lamp_strike\"/></representations>"
    "<info_3d model_3d_head=\"H.dwg\" model_3d_whole=\"W.dwg\"><focus travel_pan=\"1\"/><beam angle_range=\"1 2\"/>"
    "<draw max_length=\"3\"/></info_3d></profile>";

// The name, a new chronicle edit, the notation comment and every parameter's short label get text
// holding &, <, > and quotes. The merged output must escape these characters to parse as
// well-formed XML.
std::shared_ptr<ZoKemProfile> editedSeed() {
    auto profile = ZoKemProfileLoader::profileWithData(kSeedProfile);
    profile->setName(platform::Text("Edited & <merged>"));
    profile->chronicle()->addEditsObject()->setEditText(platform::Text("a \"quoted\" edit"));
    profile->patch()->notation()->comment()->setComment(platform::Text("new <note> & more"));
    for (const auto& p : profile->mappings()->params()) p->setShort_label(platform::Text("L&\"<"));
    return profile;
}

// Ignores every event, because only the parser's ok result is used as the test of well-formedness.
class WellFormed : public platform::XmlEventHandler {
public:
    void startElement(const std::string&, const Attributes&) override {}
    void endElement(const std::string&) override {}
};

// A failed merge must give an empty xml and a non-empty error. A successful one must parse, and
// merging its own output again with the same profile must succeed and give exactly the same text.
void check(const std::shared_ptr<const ZoKemProfile>& profile, std::string_view input) {
    const ProfileMergeResult first = ProfileMerge::mergeEdits(profile, input);
    if (!first.ok) {
        if (!first.xml.empty() || first.error.empty()) std::abort();
        return;
    }
    WellFormed handler;
    if (!platform::parseXml(first.xml, handler).ok) std::abort();
    const ProfileMergeResult second = ProfileMerge::mergeEdits(profile, first.xml);
    if (!second.ok || second.xml != first.xml) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once and shared by every input, so each input is merged with the same edits.
    static const std::shared_ptr<ZoKemProfile> seed = editedSeed();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(seed, bytes);
    // The second model is whatever the loader made of these same bytes, so the edits merged into
    // them come from the input itself.
    check(ZoKemProfileLoader::profileWithData(bytes), bytes);
    return 0;
}
