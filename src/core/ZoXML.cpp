#include "core/ZoXML.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/MacRoman.h"
#include "platform/XmlTree.h"

namespace {

// The Mac OS Roman form of a UTF-8 text, cut to 255 characters; empty when the encoding
// lacks one of its characters.
ZoStr255 MacRomanString(std::string_view utf8) {
    const std::optional<std::string> roman = platform::utf8ToMacRoman(utf8);
    if (!roman) return ZoStr255();
    return ZoStr255(roman->data(), static_cast<unsigned char>(std::min<std::size_t>(roman->size(), 255)));
}

// A new node held only by the returned reference.
TRef<ZoXMLNode*> NewNode(const ZoStr255& name) {
    ZoXMLNode* node = new ZoXMLNode(name);
    TRef<ZoXMLNode*> ref(node);
    node->DecRefCount();  // the reference now holds the count the node started with
    return ref;
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The node's text: the tag of an element, the target of a processing instruction, the name of
// an entity reference, the content of text, CDATA and comments.
std::string NodeText(const platform::XmlNode& node) {
    using Kind = platform::XmlNode::Kind;
    switch (node.kind()) {
    case Kind::Element:
    case Kind::ProcessingInstruction:
    case Kind::EntityReference: return node.name();
    case Kind::Text:
    case Kind::CData:
    case Kind::Comment: return node.content();
    default: return std::string();
    }
}

TRef<ZoXMLNode*> Convert(const platform::XmlNode& node) {
    TRef<ZoXMLNode*> made = NewNode(MacRomanString(NodeText(node)));
    for (const auto& [name, value] : node.attributes()) made->SetAttribute(MacRomanString(name), MacRomanString(value));
    return made;
}

// The tree below a document element. Walked with an explicit stack, so the depth of the
// document never costs call stack. Only elements have children here: an entity reference is
// a leaf (what libxml2 links below it is the entity's declaration, shared by every reference,
// and walking it would expand the entity).
TRef<ZoXMLNode*> ConvertTree(const platform::XmlNode& top) {
    TRef<ZoXMLNode*> root = Convert(top);
    std::vector<std::pair<platform::XmlNode, ZoXMLNode*>> pending{{top, root.Get()}};
    while (!pending.empty()) {
        auto [node, made] = std::move(pending.back());
        pending.pop_back();
        for (const platform::XmlNode& child : node.children()) {
            if (child.kind() == platform::XmlNode::Kind::Text && IsBlank(child.content())) continue;
            TRef<ZoXMLNode*> converted = Convert(child);
            made->AppendChild(converted);
            if (child.isElement()) pending.emplace_back(child, converted.Get());
        }
    }
    return root;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ZoXMLNode

ZoXMLNode::ZoXMLNode(const ZoStr255& nodeName) : name(nodeName) {}

ZoXMLNode* ZoXMLNode::IncRefCount() {
    ++refCount;
    return this;
}

void ZoXMLNode::DecRefCount() {
    if (--refCount == 0) delete this;
}

TRef<ZoXMLNode*> ZoXMLNode::GetChild(std::size_t index) const {
    return index < children.size() ? children[index] : TRef<ZoXMLNode*>();
}

ZoStr255 ZoXMLNode::GetChildName(std::size_t index) const {
    return index < children.size() ? children[index]->GetName() : ZoStr255();
}

ZoStr255 ZoXMLNode::GetAttribute(const ZoStr255& attributeName) const {
    const auto found = attributes.find(attributeName);
    return found != attributes.end() ? found->second : ZoStr255();
}

void ZoXMLNode::SetAttribute(const ZoStr255& attributeName, const ZoStr255& value) {
    attributes.insert_or_assign(attributeName, value);
}

void ZoXMLNode::AppendChild(const TRef<ZoXMLNode*>& child) {
    if (child) children.push_back(child);
}

// ---------------------------------------------------------------------------------------------
// ZoXML

ZoXML::ZoXML(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    try {
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return;
        Parse(bytes.data(), bytes.size());
    } catch (const std::exception&) {
        // An unreadable file gives no root.
    }
}

ZoXML::ZoXML(const void* bytes, std::size_t length) {
    if (bytes) Parse(bytes, length);
}

void ZoXML::Parse(const void* bytes, std::size_t length) {
    try {
        platform::XmlParseOptions options;
        options.keepBlankText = false;
        const platform::XmlDocument document =
            platform::XmlDocument::parse(std::span(static_cast<const std::uint8_t*>(bytes), length), options);
        if (const platform::XmlNode element = document.root()) root = ConvertTree(element);
    } catch (const std::exception&) {
        // Running out of memory on a huge document gives no root rather than an exception.
        root = nullptr;
    }
    hasRoot = static_cast<bool>(root);
}
