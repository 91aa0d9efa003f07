#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The event-driven XML parser shared by the profile loader, the merge, the probes and the
// peeks. Attributes arrive in document order, the character data of an element arrives joined
// in one call (before the next start or end tag, comment or processing instruction), entities
// arrive decoded. Entities that the document declares itself are expanded; a document whose
// entities expand to far more than its own size fails early ("billion laughs"). External
// entities and DTDs are never loaded: a reference to an entity that only they could define
// expands to nothing, so a file cannot make the parser read other files.
class XmlEventHandler {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    virtual ~XmlEventHandler() = default;
    virtual void startElement(const std::string& name, const Attributes& attributes) = 0;
    virtual void endElement(const std::string& name) = 0;
    virtual void characters(const std::string& text) { (void)text; }
    // Optional events, for readers that copy a document through (the merge).
    virtual void xmlDeclaration(const std::string& version, const std::string& encoding, int standalone) {
        (void)version; (void)encoding; (void)standalone;
    }
    virtual void comment(const std::string& text) { (void)text; }
    virtual void processingInstruction(const std::string& target, const std::string& data) {
        (void)target; (void)data;
    }
    virtual void startCdata() {}
    virtual void endCdata() {}
};

struct XmlParseResult {
    bool ok = false;
    bool stopped = false;  // the handler asked to stop (XmlEventParser::stop)
    std::string error;     // empty when ok
    long line = 0;    // where the parse ended, from 1
    long column = 0;  // bytes into that line, from 0

    // Why the parse failed and where, for a message to the user: "mismatched tag (line 2,
    // column 5)" with the column counted from 1; empty when the parse succeeded.
    std::string describe() const;
};

class XmlEventParser {
public:
    explicit XmlEventParser(XmlEventHandler& handler);
    ~XmlEventParser();
    XmlEventParser(const XmlEventParser&) = delete;
    XmlEventParser& operator=(const XmlEventParser&) = delete;

    // Parses a whole document. Events already delivered stay delivered when it fails. An
    // exception that the handler throws never crosses the parser: it stops the parse, nothing
    // more is delivered, and the result reports it as the error.
    XmlParseResult parse(std::string_view document);
    // Called from a handler: stop after the current event; parse() then reports stopped.
    void stop();

private:
    struct Impl;
    Impl* impl_;
};

// The value of an attribute of an element event; null when the element has no such attribute.
const std::string* findAttribute(const XmlEventHandler::Attributes& attributes, std::string_view name);

// The text without blanks and line ends (space, tab, LF, CR, VT, FF) at either end.
std::string_view trimXmlWhitespace(std::string_view text);

// Parses a whole document with a handler.
XmlParseResult parseXml(std::string_view document, XmlEventHandler& handler);

} // namespace platform
