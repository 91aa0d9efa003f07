// Peeks at arbitrary bytes as a profile XML and as a configuration XML, and builds the preview
// page of a bundle holding them as a profile.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bundle/ZoProfileQLGenerator.h"
#include "bundle/ZoProfileXMLPeek.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto profile = ZoProfileXMLPeek::initWithData(bytes);
    (void)profile.isProfile();
    auto configuration = ZoProfileConfigXMLPeek::initWithData(bytes);
    (void)configuration.isConfiguration();
    platform::ArchiveDictionary files;
    files.set("fuzz.ZoCtrl", platform::ArchiveValue(platform::ArchiveBytes(data, data + size)));
    (void)ZoProfileQLGenerator::buildHeaderFromFiles(files, "name", "comment", "user");
    return 0;
}
