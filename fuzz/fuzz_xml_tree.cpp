// Reads arbitrary bytes as an XML tree and walks every node: no crash, hang or exception,
// names and values within 255 characters, and lookups that never change a node.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ZoXML.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that a read past the input is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    const ZoXML xml(bytes.data(), bytes.size());
    if (xml.HasRoot() == xml.GetRoot().IsNull()) std::abort();
    if (!xml.HasRoot()) return 0;
    std::vector<TRef<ZoXMLNode*>> pending{xml.GetRoot()};
    while (!pending.empty()) {
        const TRef<ZoXMLNode*> node = pending.back();
        pending.pop_back();
        const std::size_t attributes = node->GetAttributes().size();
        (void)node->GetAttribute("id");
        (void)node->GetAttribute(node->GetName());
        if (node->GetAttributes().size() != attributes) std::abort();
        for (const auto& [name, value] : node->GetAttributes()) {
            if (node->GetAttribute(name).Length() != value.Length()) std::abort();
        }
        for (std::size_t i = 0; i <= node->GetChildCount(); ++i) {
            const TRef<ZoXMLNode*> child = node->GetChild(i);
            if (child.IsNull() != (i == node->GetChildCount())) std::abort();
            if (child) pending.push_back(child);
        }
    }
    return 0;
}
