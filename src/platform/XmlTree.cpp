/*
 * Wraps a libxml2 document tree behind a parse entry point and small node handles.
 * XmlDocument::parse initialises libxml2 once, reads the bytes without entity substitution or
 * external DTD loading, and keeps the resulting tree in a shared XmlDocumentData. Each XmlNode it
 * hands out is built with that shared data and a libxml2 node. The node reads its kind, name,
 * content, text and attributes straight from that node. A handle with no node answers Other, empty
 * strings, nullopt or empty lists.
 */
#include "platform/XmlTree.h"

#include <climits>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace platform {

// Sole owner of one libxml2 tree, freed when the last holder of the shared data lets go; copying
// is deleted so that two owners never free the same tree.
struct XmlDocumentData {
    explicit XmlDocumentData(xmlDocPtr d) : doc(d) {}
    ~XmlDocumentData() { xmlFreeDoc(doc); }
    XmlDocumentData(const XmlDocumentData&) = delete;
    XmlDocumentData& operator=(const XmlDocumentData&) = delete;
    xmlDocPtr doc;
};

namespace {

xmlNodePtr asNode(void* p) { return static_cast<xmlNodePtr>(p); }

// A null libxml2 string reads as empty, so a node without content and one with empty content give
// the same answer.
std::string fromXml(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

// Builds the name as written with its prefix, e.g. prefix "x" and name "id" give "x:id"; lookups
// in this file match on this string, never on the namespace URI.
std::string qualifiedName(const xmlChar* name, xmlNsPtr ns) {
    std::string q;
    if (ns && ns->prefix) q = fromXml(ns->prefix) + ":";
    return q + fromXml(name);
}

// Text of a node list: text and CDATA nodes, descending into elements; entity references are
// never expanded.
void appendText(xmlNodePtr first, std::string& out) {
    for (xmlNodePtr n = first; n; n = n->next) {
        switch (n->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE: out += fromXml(n->content); break;
        // Recurses once per nested element, so the text of <a>x<b>y</b>z</a> comes out as "xyz".
        case XML_ELEMENT_NODE: appendText(n->children, out); break;
        default: break;
        }
    }
}

// call_once makes xmlInitParser run a single time even when several threads parse their first
// document at once.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

} // namespace

XmlNode::Kind XmlNode::kind() const {
    // A null handle and any libxml2 type not listed, such as a DTD or the document node itself,
    // give Other.
    if (!node_) return Kind::Other;
    switch (asNode(node_)->type) {
    case XML_ELEMENT_NODE: return Kind::Element;
    case XML_TEXT_NODE: return Kind::Text;
    case XML_CDATA_SECTION_NODE: return Kind::CData;
    case XML_COMMENT_NODE: return Kind::Comment;
    case XML_PI_NODE: return Kind::ProcessingInstruction;
    case XML_ENTITY_REF_NODE: return Kind::EntityReference;
    default: return Kind::Other;
    }
}

std::string XmlNode::name() const {
    if (!node_) return std::string();
    const xmlNodePtr n = asNode(node_);
    switch (n->type) {
    case XML_ELEMENT_NODE: return qualifiedName(n->name, n->ns);
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE: return fromXml(n->name);
    default: return std::string();
    }
}

std::string XmlNode::content() const {
    if (!node_) return std::string();
    const xmlNodePtr n = asNode(node_);
    switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return fromXml(n->content);
    default: return std::string();
    }
}

std::string XmlNode::stringValue() const {
    if (!node_) return std::string();
    const xmlNodePtr n = asNode(node_);
    // For anything but an element this is the same as content(); for an element it joins the text
    // of all descendants.
    if (n->type != XML_ELEMENT_NODE) return content();
    std::string out;
    appendText(n->children, out);
    return out;
}

std::vector<std::pair<std::string, std::string>> XmlNode::attributes() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!node_ || asNode(node_)->type != XML_ELEMENT_NODE) return out;
    for (xmlAttrPtr a = asNode(node_)->properties; a; a = a->next) {
        std::string value;
        // An attribute's value is the text of its child nodes; an entity reference among them adds
        // nothing, since substitution is off.
        appendText(a->children, value);
        out.emplace_back(qualifiedName(a->name, a->ns), std::move(value));
    }
    return out;
}

std::optional<std::string> XmlNode::attribute(std::string_view name) const {
    if (!node_ || asNode(node_)->type != XML_ELEMENT_NODE) return std::nullopt;
    for (xmlAttrPtr a = asNode(node_)->properties; a; a = a->next) {
        // The first attribute whose prefixed name matches wins; nullopt tells a missing attribute
        // apart from an empty value.
        if (qualifiedName(a->name, a->ns) != name) continue;
        std::string value;
        appendText(a->children, value);
        return value;
    }
    return std::nullopt;
}

std::vector<XmlNode> XmlNode::children() const {
    std::vector<XmlNode> out;
    if (!node_) return out;
    // Every child in document order, including text, comments, processing instructions and entity
    // references.
    for (xmlNodePtr c = asNode(node_)->children; c; c = c->next) out.push_back(XmlNode(doc_, c));
    return out;
}

std::vector<XmlNode> XmlNode::childElements() const {
    std::vector<XmlNode> out;
    if (!node_) return out;
    for (xmlNodePtr c = asNode(node_)->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) out.push_back(XmlNode(doc_, c));
    }
    return out;
}

std::vector<XmlNode> XmlNode::childElements(std::string_view name) const {
    std::vector<XmlNode> out;
    if (!node_) return out;
    for (xmlNodePtr c = asNode(node_)->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && qualifiedName(c->name, c->ns) == name) out.push_back(XmlNode(doc_, c));
    }
    return out;
}

XmlNode XmlNode::firstChildElement(std::string_view name) const {
    if (!node_) return XmlNode();
    for (xmlNodePtr c = asNode(node_)->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && qualifiedName(c->name, c->ns) == name) return XmlNode(doc_, c);
    }
    return XmlNode();
}

XmlDocument XmlDocument::parse(std::span<const std::uint8_t> bytes, XmlParseOptions options) {
    initialiseOnce();
    XmlDocument result;
    // xmlCtxtReadMemory takes the length as an int, so longer input is refused before the cast
    // could wrap.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        result.error_ = "document too large";
        return result;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        result.error_ = "out of memory";
        return result;
    }
    // Never XML_PARSE_NOENT (entity substitution) or XML_PARSE_DTDLOAD (external DTDs).
    int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // NOBLANKS drops text nodes that hold only white space, unless the caller asked to keep them.
    if (!options.keepBlankText) flags |= XML_PARSE_NOBLANKS;
    if (options.recover) flags |= XML_PARSE_RECOVER;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                                      nullptr, nullptr, flags);
    // Well-formed needs both a tree and libxml2's own flag; any error recorded below overrides
    // both.
    result.wellFormed_ = doc && ctxt->wellFormed;
    if (const xmlError* e = xmlCtxtGetLastError(ctxt); e && e->code != XML_ERR_OK) {
        result.wellFormed_ = false;
        result.error_ = fromXml(reinterpret_cast<const xmlChar*>(e->message));
        while (!result.error_.empty() && (result.error_.back() == '\n' || result.error_.back() == ' '))
            result.error_.pop_back();
        result.error_ = "line " + std::to_string(e->line) + ": " + result.error_;
    } else if (!doc) {
        result.error_ = "not an XML document";
    }
    xmlFreeParserCtxt(ctxt);
    if (doc) {
        // Without recover a tree that is not well-formed is freed, leaving no data, so root()
        // answers a null node; with recover the partial tree is kept beside the error.
        if (!result.wellFormed_ && !options.recover) {
            xmlFreeDoc(doc);
        } else {
            result.data_ = std::make_shared<const XmlDocumentData>(doc);
        }
    }
    return result;
}

XmlDocument XmlDocument::parse(std::string_view text, XmlParseOptions options) {
    // The span views the same characters as bytes; the text must outlive only this call.
    return parse(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), options);
}

XmlNode XmlDocument::root() const {
    if (!data_) return XmlNode();
    xmlNodePtr r = xmlDocGetRootElement(data_->doc);
    return r ? XmlNode(data_, r) : XmlNode();
}

std::vector<XmlNode> XmlDocument::topLevelNodes() const {
    std::vector<XmlNode> out;
    if (!data_) return out;
    // The document's top-level children in order, without the DTD node, so comments and
    // instructions before or after the root come along with it.
    for (xmlNodePtr c = data_->doc->children; c; c = c->next) {
        if (c->type != XML_DTD_NODE) out.push_back(XmlNode(data_, c));
    }
    return out;
}

} // namespace platform
