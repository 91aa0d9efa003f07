// Compares arbitrary bytes, as the XML of an opened file, with themselves and with the XML that a
// document's model writes of them, as the first save of a profile of this editor's own does. Bytes
// that are well-formed XML nesting elements no deeper than the limit must hold all they hold when
// compared with themselves, and other bytes must not; the model's XML must be such XML. Neither
// comparison may crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/MyDocument.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemProfileLoader.h"
#include "platform/XmlContent.h"
#include "platform/XmlEventParser.h"

namespace {

// The deepest nesting of elements of a document.
class Depth : public platform::XmlEventViewHandler {
public:
    std::size_t open = 0, deepest = 0;
    void startElement(std::string_view, const platform::XmlAttributeViews&) override {
        if (++open > deepest) deepest = open;
    }
    void endElement(std::string_view) override { --open; }
};

// Whether the comparison of the bytes with themselves answers as it must: nothing missing exactly
// when the bytes can be read whole and nest no deeper than the limit.
bool holdsItselfAsItMust(std::string_view xml) {
    Depth depth;
    const bool readable = platform::parseXml(xml, depth).ok && depth.deepest <= platform::kXmlContentMaxDepth;
    return readable == !platform::xmlContentNotKept(xml, xml).has_value();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!holdsItselfAsItMust(bytes)) std::abort();

    // The model as read, without the rule for the encoders of 16-bit parameters, in a document of
    // its own, as a profile of this editor's own.
    ZoKemProfileLoader loader(bytes, false);
    loader.setCorrectsSixteenBitEncoders(false);
    auto profile = loader.loadProfile();
    profile->setIsBasicProfile(true);
    MyDocument holder;
    holder.setProfile(profile);
    const std::string rewritten = holder.profile()->toXML(0);
    volatile bool kept = !platform::xmlContentNotKept(bytes, rewritten).has_value();
    (void)kept;
    if (platform::xmlContentNotKept(rewritten, rewritten)) std::abort();
    return 0;
}
