#include "platform/XmlEventParser.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <unordered_map>

// The system's expat is built with DTD support; its header declares the entity amplification
// settings only when told so.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

namespace platform {

namespace {

// Entity expansion allowed before a document counts as an expansion bomb (expat's own
// defaults, stated here so that they hold whatever the library's build): output up to this
// many bytes is never checked, beyond it the output may be at most this many times the input.
constexpr unsigned long long kAmplificationThreshold = 8 * 1024 * 1024;
constexpr float kMaximumAmplification = 100.0f;

// Hands the events of the view interface on to a handler that takes owned strings.
class StringEvents : public XmlEventViewHandler {
public:
    explicit StringEvents(XmlEventHandler& h) : handler_(h) {}

    void startElement(std::string_view name, const XmlAttributeViews& attributes) override {
        attributes_.clear();
        for (std::size_t i = 0; i < attributes.size(); ++i)
            attributes_.emplace_back(attributes.name(i), attributes.value(i));
        handler_.startElement(std::string(name), attributes_);
    }
    void endElement(std::string_view name) override { handler_.endElement(std::string(name)); }
    void characters(std::string_view text) override { handler_.characters(std::string(text)); }
    void xmlDeclaration(std::string_view version, std::string_view encoding, int standalone) override {
        handler_.xmlDeclaration(std::string(version), std::string(encoding), standalone);
    }
    void comment(std::string_view text) override { handler_.comment(std::string(text)); }
    void processingInstruction(std::string_view target, std::string_view data) override {
        handler_.processingInstruction(std::string(target), std::string(data));
    }
    void startCdata() override { handler_.startCdata(); }
    void endCdata() override { handler_.endCdata(); }

private:
    XmlEventHandler& handler_;
    XmlEventHandler::Attributes attributes_;
};

// The size of the pieces handed to expat: large enough that a document of ordinary size goes
// in one piece, small enough that expat's own buffer stays small beside a large document.
constexpr std::size_t kPieceSize = 256 * 1024;

bool isPredefinedEntity(std::string_view name) {
    return name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
}

// The name of the external entity that a reference opens, from expat's context of the reference
// (the names of the open entities, separated by form feeds, the last one the reference's own).
std::string_view externalEntityName(const XML_Char* context, const XML_Char* systemId) {
    std::string_view names = context ? context : "";
    if (const std::size_t last = names.rfind('\f'); last != std::string_view::npos) names.remove_prefix(last + 1);
    if (names.empty() || names.find('=') != std::string_view::npos) return systemId ? systemId : "";
    return names;
}

} // namespace

struct XmlEventParser::Impl {
    std::unique_ptr<StringEvents> adapter;  // for a handler that takes owned strings
    XmlEventViewHandler& handler;
    XML_Parser parser = nullptr;
    std::string pending;  // character data of the current element, not yet delivered
    bool stopRequested = false;
    std::string refusal;

    // Entity references that cannot be resolved. Expat names those in text itself; in attribute
    // values it expands them to nothing without a word, so the markup of each start tag is looked
    // at once the document has a document type declaration (without one, such a reference is an
    // error). The general entities the document declares: the replacement text of an internal
    // one (and whether it was looked at already), none for an external one.
    struct Entity {
        std::optional<std::string> value;
        bool lookedAt = false;
    };
    std::unordered_map<std::string, Entity> entities;
    bool sawDoctype = false;
    bool capturing = false;
    std::string markup;  // the markup of the current start tag, while it is captured
    std::vector<std::string> skipped;

    explicit Impl(XmlEventViewHandler& h) : handler(h) {}
    explicit Impl(std::unique_ptr<StringEvents> a) : adapter(std::move(a)), handler(*adapter) {}

    void flush() {
        if (pending.empty()) return;
        handler.characters(pending);
        pending.clear();
    }

    void noteSkipped(std::string_view name) {
        if (name.empty() || skipped.size() >= XmlParseResult::kMaxSkippedEntityNames) return;
        if (std::find(skipped.begin(), skipped.end(), name) == skipped.end()) skipped.emplace_back(name);
    }

    // Notes each reference in the markup of a start tag that names no entity the document
    // declares, also inside the replacement texts of the entities it names. Each entity's text is
    // looked at once per document, so nested entities cost no more than their own length.
    void noteUnresolvedReferences(std::string_view text) {
        std::vector<std::string_view> work{text};
        while (!work.empty()) {
            const std::string_view t = work.back();
            work.pop_back();
            for (std::size_t at = t.find('&'); at != std::string_view::npos; at = t.find('&', at)) {
                const std::size_t end = t.find(';', at);
                if (end == std::string_view::npos) break;
                const std::string_view name = t.substr(at + 1, end - at - 1);
                at = end + 1;
                if (name.empty() || name.front() == '#' || isPredefinedEntity(name)) continue;
                const auto found = entities.find(std::string(name));
                if (found == entities.end()) {
                    noteSkipped(name);
                } else if (found->second.value && !found->second.lookedAt) {
                    found->second.lookedAt = true;
                    work.push_back(*found->second.value);
                }
            }
        }
    }

    void lookAtStartTag() {
        markup.clear();
        capturing = true;
        XML_DefaultCurrent(parser);  // hands the tag's markup (UTF-8) to onDefault
        capturing = false;
        noteUnresolvedReferences(markup);
    }

    void halt(std::string why) {
        if (refusal.empty()) refusal = std::move(why);
        XML_StopParser(parser, XML_FALSE);
    }

    static Impl* self(void* data) { return static_cast<Impl*>(data); }

    // Runs one event. No exception may cross expat's C frames: one that a handler (or the
    // wrapper itself) throws stops the parse, and parse() reports it as the error. Nothing more
    // is delivered after that.
    template <class F>
    static void deliver(void* data, bool flushFirst, F&& event) {
        Impl* d = self(data);
        if (!d->refusal.empty()) return;
        try {
            if (flushFirst) d->flush();
            event(*d);
        } catch (const std::exception& e) {
            d->halt(std::string("the document could not be read: ") + e.what());
        } catch (...) {
            d->halt("the document could not be read");
        }
    }

    static void onStart(void* data, const XML_Char* name, const XML_Char** atts) {
        deliver(data, true, [&](Impl& d) {
            if (d.sawDoctype) d.lookAtStartTag();
            d.handler.startElement(name, XmlAttributeViews(atts));
        });
    }
    static void onEnd(void* data, const XML_Char* name) {
        deliver(data, true, [&](Impl& d) { d.handler.endElement(name); });
    }
    static void onText(void* data, const XML_Char* s, int len) {
        deliver(data, false, [&](Impl& d) { d.pending.append(s, static_cast<std::size_t>(len)); });
    }
    static void onXmlDecl(void* data, const XML_Char* version, const XML_Char* encoding, int standalone) {
        deliver(data, false, [&](Impl& d) {
            d.handler.xmlDeclaration(version ? version : "", encoding ? encoding : "", standalone);
        });
    }
    static void onComment(void* data, const XML_Char* text) {
        deliver(data, true, [&](Impl& d) { d.handler.comment(text); });
    }
    static void onPI(void* data, const XML_Char* target, const XML_Char* pidata) {
        deliver(data, true, [&](Impl& d) { d.handler.processingInstruction(target, pidata ? pidata : ""); });
    }
    static void onStartCdata(void* data) {
        deliver(data, true, [&](Impl& d) { d.handler.startCdata(); });
    }
    static void onEndCdata(void* data) {
        deliver(data, true, [&](Impl& d) { d.handler.endCdata(); });
    }
    static void onSkippedEntity(void* data, const XML_Char* name, int isParameterEntity) {
        // An entity declared only in a DTD that is never read: it expands to nothing.
        if (!isParameterEntity) deliver(data, false, [&](Impl& d) { d.noteSkipped(name); });
    }
    static int onExternalEntity(XML_Parser parser, const XML_Char* context, const XML_Char*, const XML_Char* systemId,
                                const XML_Char*) {
        // An external entity is never loaded: its reference expands to nothing.
        deliver(XML_GetUserData(parser), false,
                [&](Impl& d) { d.noteSkipped(externalEntityName(context, systemId)); });
        return XML_STATUS_OK;
    }
    static void onStartDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        deliver(data, false, [&](Impl& d) {
            d.sawDoctype = true;
            // Lets lookAtStartTag have the markup of a tag; entities are still expanded.
            XML_SetDefaultHandlerExpand(d.parser, &Impl::onDefault);
        });
    }
    static void onEntityDecl(void* data, const XML_Char* name, int isParameterEntity, const XML_Char* value,
                             int length, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
        if (isParameterEntity) return;
        deliver(data, false, [&](Impl& d) {
            // The first declaration of a name is the one that holds.
            d.entities.try_emplace(name, Entity{value ? std::optional<std::string>(std::string(value, std::size_t(length)))
                                                      : std::nullopt});
        });
    }
    static void onDefault(void* data, const XML_Char* s, int len) {
        Impl* d = self(data);
        if (d->capturing) d->markup.append(s, static_cast<std::size_t>(len));
    }
};

XmlEventParser::XmlEventParser(XmlEventHandler& handler) : impl_(new Impl(std::make_unique<StringEvents>(handler))) {}

XmlEventParser::XmlEventParser(XmlEventViewHandler& handler) : impl_(new Impl(handler)) {}

XmlEventParser::~XmlEventParser() {
    if (impl_->parser) XML_ParserFree(impl_->parser);
    delete impl_;
}

void XmlEventParser::stop() {
    impl_->stopRequested = true;
    if (impl_->parser) XML_StopParser(impl_->parser, XML_FALSE);
}

XmlParseResult XmlEventParser::parse(std::string_view document) {
    Impl& d = *impl_;
    if (d.parser) XML_ParserFree(d.parser);
    d.parser = XML_ParserCreate(nullptr);
    d.pending.clear();
    d.stopRequested = false;
    d.refusal.clear();
    d.entities.clear();
    d.sawDoctype = d.capturing = false;
    d.markup.clear();
    d.skipped.clear();
    XmlParseResult result;
    if (!d.parser) {
        result.error = "out of memory";
        return result;
    }
    XML_SetUserData(d.parser, &d);
    XML_SetElementHandler(d.parser, &Impl::onStart, &Impl::onEnd);
    XML_SetCharacterDataHandler(d.parser, &Impl::onText);
    XML_SetXmlDeclHandler(d.parser, &Impl::onXmlDecl);
    XML_SetCommentHandler(d.parser, &Impl::onComment);
    XML_SetProcessingInstructionHandler(d.parser, &Impl::onPI);
    XML_SetCdataSectionHandler(d.parser, &Impl::onStartCdata, &Impl::onEndCdata);
    XML_SetExternalEntityRefHandler(d.parser, &Impl::onExternalEntity);
    XML_SetSkippedEntityHandler(d.parser, &Impl::onSkippedEntity);
    XML_SetStartDoctypeDeclHandler(d.parser, &Impl::onStartDoctype);
    XML_SetEntityDeclHandler(d.parser, &Impl::onEntityDecl);
    XML_SetParamEntityParsing(d.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // Internal entities are expanded, but a document whose entities expand to far more than
    // the document itself is stopped early.
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(d.parser, kMaximumAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(d.parser, kAmplificationThreshold);

    std::size_t offset = 0;
    XML_Status status = XML_STATUS_OK;
    do {
        const std::size_t n = std::min(document.size() - offset, kPieceSize);
        const bool last = offset + n == document.size();
        status = XML_Parse(d.parser, document.data() + offset, static_cast<int>(n), last ? XML_TRUE : XML_FALSE);
        offset += n;
    } while (status == XML_STATUS_OK && offset < document.size());
    result.skippedEntities = std::move(d.skipped);

    if (status == XML_STATUS_OK) {
        result.ok = true;
        return result;
    }
    XML_Error code = XML_GetErrorCode(d.parser);
    if (d.refusal.empty() && code == XML_ERROR_ABORTED && d.stopRequested) {
        result.ok = true;
        result.stopped = true;
        return result;
    }
    result.line = static_cast<long>(XML_GetCurrentLineNumber(d.parser));
    result.column = static_cast<long>(XML_GetCurrentColumnNumber(d.parser));
    if (!d.refusal.empty()) {
        result.error = d.refusal;
        return result;
    }
    result.error = code == XML_ERROR_AMPLIFICATION_LIMIT_BREACH
                       ? "the document's entities expand to far more text than the document holds"
                       : XML_ErrorString(code);
    return result;
}

std::string XmlParseResult::describe() const {
    if (ok) return std::string();
    std::string text = error.empty() ? "not readable as XML" : error;
    if (line > 0) text += " (line " + std::to_string(line) + ", column " + std::to_string(column + 1) + ")";
    return text;
}

const std::string* findAttribute(const XmlEventHandler::Attributes& attributes, std::string_view name) {
    for (const auto& [key, value] : attributes)
        if (key == name) return &value;
    return nullptr;
}

std::string_view trimXmlWhitespace(std::string_view text) {
    const char* blanks = " \t\n\r\v\f";
    const std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos) return {};
    const std::size_t end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

XmlParseResult parseXml(std::string_view document, XmlEventHandler& handler) {
    XmlEventParser parser(handler);
    return parser.parse(document);
}

XmlParseResult parseXml(std::string_view document, XmlEventViewHandler& handler) {
    XmlEventParser parser(handler);
    return parser.parse(document);
}

} // namespace platform
