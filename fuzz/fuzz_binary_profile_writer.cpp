// Builds the binary profile of arbitrary bytes taken as a profile XML, inside a file
// dictionary that also holds arbitrary-looking icon, model and configuration files, and checks
// that whatever comes out is one whole blob whose descriptor stream passes the sanity check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "bundle/ModelConverter.h"
#include "bundle/ZoProfileXMLPeek.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "core/ZoCDesc.h"
#include "platform/SystemLog.h"

namespace {

// Converts a drawing into records made of its own bytes; a drawing of odd length does not convert.
class EchoConverter : public ModelConverter {
public:
    TRef<ZoBlob*> modelBlobFromDrawing(std::span<const std::uint8_t> drawing) override {
        if (drawing.size() % 2) return {};
        return TRef<ZoBlob*>(new ZoBlob(drawing.data(), static_cast<std::uint32_t>(drawing.size()), 0, 0, 1, 255, 0, false));
    }
};

platform::ArchiveValue bytes(std::string_view text) {
    return platform::ArchiveValue(platform::ArchiveBytes(text.begin(), text.end()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::setSystemLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    static const ZoZazuduzUzovoru bundler = [] {
        ZoZazuduzUzovoru b;
        b.setModelConverter(std::make_shared<EchoConverter>());
        return b;
    }();

    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    platform::ArchiveDictionary files;
    files.set("p/P.ZoCtrl", bytes(xml));
    // Files that the fuzzed XML may name, under the names the seeds use.
    files.set("p/i.svg", bytes("<svg/>"));
    files.set("p/h.dwg", bytes("even"));
    files.set("p/w.dwg", bytes("odd"));
    files.set("p/c.xml", bytes(R"(<configuration format="0.7" mod_date="2009-07-20T14:05:09+00:00">)"
                               R"(<value gobo_image="g.png"/><value gobo_image="/p/g.png"/></configuration>)"));
    files.set("p/g.png", bytes("\x89PNG"));
    files.set("p/x.dwg", platform::ArchiveValue(platform::ArchiveBytes(xml.begin(), xml.end())));

    ZoProfileXMLPeek peek = ZoProfileXMLPeek::initWithData(xml);
    peek.parse();
    const TRef<ZoBlob*> blob = bundler.buildBlobFromBundleKey("p/P.ZoCtrl", peek, files);
    if (!blob) return 0;
    const BlobHeader* header = blob->GetHeader();
    if (!header || header->totalLength != blob->GetBlockSize() || header->classID != 189) std::abort();
    if (ZoBlob::Sanity(blob, 189, 0, 0, blob->GetBlockSize()) != 0) std::abort();
    const auto* body = reinterpret_cast<const std::uint8_t*>(header) + kBlobHeaderSize;
    if (ZoCDesc::SanityCheck(body, header->totalLength - kBlobHeaderSize, 0xFFFF, false) != 0) std::abort();
    return 0;
}
