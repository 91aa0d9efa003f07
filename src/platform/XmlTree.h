#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The one libxml2 wrapper: XML documents read into a tree that can be walked and queried.
//
// Reading is safe for outside input: no network access, no external entities and no DTD
// loading; entity references declared in an internal DTD are kept as references and never
// expanded into the values this wrapper returns. Texts are UTF-8.
namespace platform {

struct XmlDocumentData;

// A node of a parsed document; it keeps its document alive. A default-made node is null.
class XmlNode {
public:
    enum class Kind { Element, Text, CData, Comment, ProcessingInstruction, EntityReference, Other };

    XmlNode() = default;
    explicit operator bool() const { return node_ != nullptr; }
    bool isNull() const { return node_ == nullptr; }
    Kind kind() const;
    bool isElement() const { return kind() == Kind::Element; }

    // The element's qualified name ("prefix:local"), the target of a processing instruction,
    // the name of an entity reference; empty for text, CDATA and comments.
    std::string name() const;
    // Text, CDATA, comment or processing-instruction content; empty for an element.
    std::string content() const;
    // An element's text: the text and CDATA of all its descendants in document order. Other
    // nodes: their content.
    std::string stringValue() const;

    // Attributes in document order (qualified names).
    std::vector<std::pair<std::string, std::string>> attributes() const;
    // The value of the attribute with this qualified name; none when there is no such attribute.
    std::optional<std::string> attribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const { return attribute(name).has_value(); }

    // Every child node in document order (elements, text, CDATA, comments and the like).
    std::vector<XmlNode> children() const;
    // The child elements, all or those with this qualified name, in document order.
    std::vector<XmlNode> childElements() const;
    std::vector<XmlNode> childElements(std::string_view name) const;
    // The first child element with this qualified name; null when there is none.
    XmlNode firstChildElement(std::string_view name) const;

private:
    friend class XmlDocument;
    XmlNode(std::shared_ptr<const XmlDocumentData> doc, void* node) : doc_(std::move(doc)), node_(node) {}

    std::shared_ptr<const XmlDocumentData> doc_;
    void* node_ = nullptr;
};

struct XmlParseOptions {
    // Keep text nodes made only of white space (false drops them between elements).
    bool keepBlankText = true;
    // Recover from malformed markup as far as possible; the document then still reports the
    // error it met (wellFormed() is false).
    bool recover = false;
};

class XmlDocument {
public:
    // Parses the bytes. A document that cannot be read at all gives one whose ok() is false.
    static XmlDocument parse(std::span<const std::uint8_t> bytes, XmlParseOptions options = {});
    static XmlDocument parse(std::string_view text, XmlParseOptions options = {});

    // A tree was built (in recovering mode, also from a document that had errors).
    bool ok() const { return static_cast<bool>(data_); }
    // No error was reported while reading.
    bool wellFormed() const { return wellFormed_; }
    // The first error reported, if any ("" otherwise).
    const std::string& error() const { return error_; }

    // The document element; null when there is none.
    XmlNode root() const;
    // The nodes at the top level of the document in order (comments, processing instructions
    // and the document element).
    std::vector<XmlNode> topLevelNodes() const;

private:
    std::shared_ptr<const XmlDocumentData> data_;
    bool wellFormed_ = false;
    std::string error_;
};

} // namespace platform
