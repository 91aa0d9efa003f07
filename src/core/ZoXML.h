#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "core/TRef.h"
#include "core/ZoString.h"

// One node of a document read by ZoXML: its name, its attributes and its children, as
// length-byte strings in Mac OS Roman. The name is the tag for an element, the text itself
// for a text, CDATA or comment node, the target for a processing instruction and the entity's
// name for an entity reference. Names, attribute names and values hold at most 255
// characters; a text with a character that Mac OS Roman lacks becomes the empty string.
//
// Reference-counted: a node starts with a count of 1 held by its maker, TRef<ZoXMLNode*>
// holders raise and lower it, and the node deletes itself (releasing its children) when it
// drops to 0.
class ZoXMLNode {
public:
    // Attribute names are matched through the keys' comparison, which ignores the case of
    // ASCII letters: names that differ only in case are one attribute, the later value winning.
    struct KeyLess {
        bool operator()(const ZoStr255& a, const ZoStr255& b) const { return a < b; }
    };
    using Attributes = std::map<ZoStr255, ZoStr255, KeyLess>;

    explicit ZoXMLNode(const ZoStr255& name);
    ZoXMLNode(const ZoXMLNode&) = delete;
    ZoXMLNode& operator=(const ZoXMLNode&) = delete;

    ZoXMLNode* IncRefCount();
    // Lowers the count; at 0 the node is deleted and each child loses one reference.
    void DecRefCount();
    std::int32_t GetRefCount() const { return refCount; }

    const ZoStr255& GetName() const { return name; }
    std::size_t GetChildCount() const { return children.size(); }
    // The child at a 0-based index; an empty reference beyond the children.
    TRef<ZoXMLNode*> GetChild(std::size_t index) const;
    // A copy of that child's name; the empty string beyond the children.
    ZoStr255 GetChildName(std::size_t index) const;
    // A copy of the value stored under the name; the empty string when there is none. A
    // lookup never changes the node.
    ZoStr255 GetAttribute(const ZoStr255& attributeName) const;
    const Attributes& GetAttributes() const { return attributes; }

    // Building (used by ZoXML).
    void SetAttribute(const ZoStr255& attributeName, const ZoStr255& value);
    void AppendChild(const TRef<ZoXMLNode*>& child);

private:
    ~ZoXMLNode() = default;

    std::int32_t refCount = 1;
    ZoStr255 name;
    Attributes attributes;
    std::vector<TRef<ZoXMLNode*>> children;
};

// Reads an XML document, from a file or from bytes, into a tree of ZoXMLNode.
//
// Parsing goes through the platform's libxml2 wrapper: no network, no external entities, no
// DTD loading, no entity replacement, and libxml2's default nesting limit. Text nodes made
// only of white space are skipped. The root is the document element; the XML declaration,
// a document type and the comments and processing instructions around the document element
// are not part of the tree. Bytes that cannot be read or are not well-formed XML give an
// object without a root; nothing is thrown.
class ZoXML {
public:
    explicit ZoXML(const std::filesystem::path& file);
    ZoXML(const void* bytes, std::size_t length);
    ZoXML(const ZoXML&) = delete;
    ZoXML& operator=(const ZoXML&) = delete;

    // True when a root was found.
    bool HasRoot() const { return hasRoot; }
    TRef<ZoXMLNode*> GetRoot() const { return root; }

private:
    void Parse(const void* bytes, std::size_t length);

    TRef<ZoXMLNode*> root;
    bool hasRoot = false;
};
