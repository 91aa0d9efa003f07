#include "platform/XmlEventParser.h"

#include <climits>
#include <exception>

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

} // namespace

struct XmlEventParser::Impl {
    XmlEventHandler& handler;
    XML_Parser parser = nullptr;
    std::string pending;  // character data of the current element, not yet delivered
    bool inCdata = false;
    bool stopRequested = false;
    std::string refusal;
    XmlEventHandler::Attributes attributes;

    explicit Impl(XmlEventHandler& h) : handler(h) {}

    void flush() {
        if (pending.empty()) return;
        std::string text;
        text.swap(pending);
        handler.characters(text);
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
            d.attributes.clear();
            for (int i = 0; atts[i] && atts[i + 1]; i += 2) d.attributes.emplace_back(atts[i], atts[i + 1]);
            d.handler.startElement(name, d.attributes);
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
    static void onSkippedEntity(void*, const XML_Char*, int) {
        // An entity declared only in a DTD that is never read: it expands to nothing.
    }
    static int onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
        // An external entity is never loaded: its reference expands to nothing.
        return XML_STATUS_OK;
    }
};

XmlEventParser::XmlEventParser(XmlEventHandler& handler) : impl_(new Impl(handler)) {}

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
    XML_SetParamEntityParsing(d.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // Internal entities are expanded, but a document whose entities expand to far more than
    // the document itself is stopped early.
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(d.parser, kMaximumAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(d.parser, kAmplificationThreshold);

    // Feed in pieces that fit expat's int length.
    const std::size_t chunk = static_cast<std::size_t>(INT_MAX / 2);
    std::size_t offset = 0;
    XML_Status status = XML_STATUS_OK;
    do {
        std::size_t n = document.size() - offset < chunk ? document.size() - offset : chunk;
        bool last = offset + n == document.size();
        status = XML_Parse(d.parser, document.data() + offset, static_cast<int>(n), last ? XML_TRUE : XML_FALSE);
        offset += n;
    } while (status == XML_STATUS_OK && offset < document.size());

    result.line = static_cast<long>(XML_GetCurrentLineNumber(d.parser));
    result.column = static_cast<long>(XML_GetCurrentColumnNumber(d.parser));
    if (status == XML_STATUS_OK) {
        result.ok = true;
        return result;
    }
    if (!d.refusal.empty()) {
        result.error = d.refusal;
        return result;
    }
    XML_Error code = XML_GetErrorCode(d.parser);
    if (code == XML_ERROR_ABORTED && d.stopRequested) {
        result.ok = true;
        result.stopped = true;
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

} // namespace platform
