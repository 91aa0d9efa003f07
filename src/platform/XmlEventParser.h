#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The attributes of a start tag, in document order, as views into the parser's own buffers:
// valid only during the startElement call that hands them over.
class XmlAttributeViews {
public:
    explicit XmlAttributeViews(const char* const* pairs) : pairs_(pairs) {
        while (pairs_[2 * count_] && pairs_[2 * count_ + 1]) ++count_;
    }
    std::size_t size() const { return count_; }
    std::string_view name(std::size_t i) const { return pairs_[2 * i]; }
    std::string_view value(std::size_t i) const { return pairs_[2 * i + 1]; }
    // The index of the first attribute of that name, or size() when there is none.
    std::size_t indexOf(std::string_view attributeName) const {
        std::size_t i = 0;
        while (i < count_ && !isNamed(pairs_[2 * i], attributeName)) ++i;
        return i;
    }
    bool has(std::string_view attributeName) const { return indexOf(attributeName) < count_; }

private:
    // Compares a NUL-terminated name without measuring it first.
    static bool isNamed(const char* name, std::string_view wanted) {
        for (char c : wanted)
            if (*name == '\0' || *name++ != c) return false;
        return *name == '\0';
    }

    const char* const* pairs_;
    std::size_t count_ = 0;
};

// The events of a document with names, attributes and text as views, valid during the call
// only: for readers that keep little of what they see and should not pay for copies of it.
class XmlEventViewHandler {
public:
    virtual ~XmlEventViewHandler() = default;
    virtual void startElement(std::string_view name, const XmlAttributeViews& attributes) = 0;
    virtual void endElement(std::string_view name) = 0;
    virtual void characters(std::string_view text) { (void)text; }
    virtual void xmlDeclaration(std::string_view version, std::string_view encoding, int standalone) {
        (void)version; (void)encoding; (void)standalone;
    }
    virtual void comment(std::string_view text) { (void)text; }
    virtual void processingInstruction(std::string_view target, std::string_view data) {
        (void)target; (void)data;
    }
    virtual void startCdata() {}
    virtual void endCdata() {}
};

// The same events with names, attributes and text as strings of their own.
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
    // Where the parse failed: the line from 1, the bytes into that line from 0. Both 0 when the
    // parse succeeded or was stopped (finding the position costs a pass over the input).
    long line = 0;
    long column = 0;
    // The entities that the document refers to but that could not be resolved, each expanded to
    // nothing: declared only in a DTD or another file, which is never read, or declared as an
    // external entity. Each name once, in the order met, at most kMaxSkippedEntityNames of them.
    std::vector<std::string> skippedEntities;
    static constexpr std::size_t kMaxSkippedEntityNames = 8;

    // Why the parse failed and where, for a message to the user: "mismatched tag (line 2,
    // column 5)" with the column counted from 1; empty when the parse succeeded.
    std::string describe() const;
};

// The event-driven XML parser shared by the profile loader, the merge, the probes and the
// peeks. Attributes arrive in document order, the character data of an element arrives joined
// in one call (before the next start or end tag, comment or processing instruction), entities
// arrive decoded. Entities that the document declares itself are expanded; a document whose
// entities expand to far more than its own size fails early ("billion laughs"). External
// entities and DTDs are never loaded: a reference to an entity that only they could define
// expands to nothing, so a file cannot make the parser read other files. Such references, in
// text and in attribute values, are named in the result (skippedEntities), so that a reader can
// tell that the events lack what they stand for.
class XmlEventParser {
public:
    explicit XmlEventParser(XmlEventHandler& handler);
    explicit XmlEventParser(XmlEventViewHandler& handler);
    ~XmlEventParser();
    XmlEventParser(const XmlEventParser&) = delete;
    XmlEventParser& operator=(const XmlEventParser&) = delete;

    // Parses a whole document, handing it to expat in pieces so that expat never holds a copy
    // of all of it. Events already delivered stay delivered when it fails. An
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
XmlParseResult parseXml(std::string_view document, XmlEventViewHandler& handler);

} // namespace platform
