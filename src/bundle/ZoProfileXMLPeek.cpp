/*
 * Gathers the few facts the bundler needs from profile and configuration XMLs in one pass of the
 * shared event parser. XmlPeek holds the document bytes, the parse error, the element stack and
 * the shared facts: format, modification date and referenced paths. runParser drives the parser,
 * which calls back the subclass's startElement and the shared endElement. The two subclasses
 * differ in which elements they read and in whether a failed parse is tried again. isProfile and
 * isConfiguration parse on demand, so they can be called without calling parse first.
 */
#include "bundle/ZoProfileXMLPeek.h"

#include <optional>
#include <limits>

#include "bundle/BundleStrings.h"
#include "core/ZoNSDateCategory.h"
#include "platform/Numbers.h"
#include "platform/ReadFile.h"

namespace {

// The float value of a number text (0 when absent).
float floatValue(const std::string* text) {
    // An absent attribute gives 0, which fails both format checks.
    return text ? bundle::floatFromDouble(platform::leadingDoubleValue(*text)) : 0.0f;
}

} // namespace

// ---------------------------------------------------------------------------------------------

XmlPeek::XmlPeek(const std::string& path, FromPath) {
    // When reading fails, the reason stays in unreadable_ and document_ stays empty; runParser
    // then reports that reason instead of parsing.
    std::optional<std::string> bytes = platform::readWholeFile(path, &unreadable_);
    if (bytes) document_ = std::move(*bytes);
}

bool XmlPeek::runParser() {
    // Cleared so that a repeated run starts at depth zero.
    elementStack_.clear();
    if (!unreadable_.empty()) {
        error_ = unreadable_;
        return false;
    }
    const platform::XmlParseResult result = platform::parseXml(document_, *this);
    error_ = result.describe();
    return result.ok;
}

const std::string* XmlPeek::attribute(const Attributes& attributes, std::string_view name) {
    return bundle::attributeValue(attributes, name);
}

void XmlPeek::readModDate(const Attributes& attributes) {
    if (const std::string* d = attribute(attributes, "mod_date")) modDate_ = ZoNSDateCategory::dateWithXMLDateString(*d);
}

void XmlPeek::addPath(std::string_view name, const Attributes& attributes) {
    // Maps the attribute's value, the path, to the attribute's name as its kind.
    if (const std::string* v = attribute(attributes, name)) paths_.set(*v, platform::ArchiveValue(std::string(name)));
}

void XmlPeek::endElement(const std::string& name) {
    (void)name;
    if (!elementStack_.empty()) elementStack_.pop_back();
}

// ---------------------------------------------------------------------------------------------

ZoProfileXMLPeek ZoProfileXMLPeek::initWithPath(const std::string& path) {
    return ZoProfileXMLPeek(path, FromPath{});
}

ZoProfileXMLPeek ZoProfileXMLPeek::initWithData(std::string_view bytes) {
    return ZoProfileXMLPeek(std::string(bytes));
}

bool ZoProfileXMLPeek::parse() {
    isParsed_ = true;
    return runParser();
}

bool ZoProfileXMLPeek::isProfile() {
    // At most one parse, so after a failed one this judges whatever facts were gathered.
    if (!isParsed_) parse();
    // Written so that a format that is not a number (NaN) is refused as well.
    return modDate_.has_value() && !fixtureID_.empty() && format_ >= 0.6f && format_ <= 0.7f;
}

void ZoProfileXMLPeek::startElement(const std::string& name, const Attributes& attributes) {
    elementStack_.push_back(name);
    // Only the root "profile" at depth 1 sets the identifier, date and format; a nested element of
    // that name is ignored.
    if (name == "profile" && elementStack_.size() == 1) {
        const std::string* manufacturer = attribute(attributes, "manufacturer");
        const std::string* fixture = attribute(attributes, "name");
        const std::string* option = attribute(attributes, "option");
        if (manufacturer && fixture && !manufacturer->empty() && !fixture->empty())
            fixtureID_ = *manufacturer + "/" + *fixture + "/" + (option && !option->empty() ? *option : "-");
        readModDate(attributes);
        format_ = floatValue(attribute(attributes, "format"));
    } else if (name == "chronicle") {
        // A chronicle at any depth replaces the date, so the last mod_date read wins, and an
        // unreadable one clears it.
        readModDate(attributes);
        const std::string* legacy = attribute(attributes, "legacy_name");
        if (legacy && !legacy->empty()) {
            std::vector<std::string> names;
            std::size_t start = 0;
            // Splits at every comma, trims each piece and keeps empty pieces: " a , b,," gives
            // "a", "b", "", "". A later chronicle with a non-empty legacy_name replaces the whole
            // list.
            while (true) {
                const auto comma = legacy->find(',', start);
                names.push_back(bundle::trimmed(std::string_view(*legacy).substr(
                    start, comma == std::string::npos ? std::string::npos : comma - start)));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            legacyNames_ = std::move(names);
        }
    } else if (name == "info_3d") {
        // Records each of the four model kinds that the element carries.
        for (const char* kind : {"model_3d_head", "model_3d_hook", "model_3d_yoke", "model_3d_whole"})
            addPath(kind, attributes);
    } else if (name == "patch") {
        addPath("icon", attributes);
        addPath("default_configuration", attributes);
    }
}

// ---------------------------------------------------------------------------------------------

ZoProfileConfigXMLPeek ZoProfileConfigXMLPeek::initWithPath(const std::string& path) {
    return ZoProfileConfigXMLPeek(path, FromPath{});
}

ZoProfileConfigXMLPeek ZoProfileConfigXMLPeek::initWithData(std::string_view bytes) {
    return ZoProfileConfigXMLPeek(std::string(bytes));
}

bool ZoProfileConfigXMLPeek::parse() {
    // A success sticks, but a failure leaves isParsed_ false, so the next parse or isConfiguration
    // runs the parser again.
    if (isParsed_) return true;
    if (runParser()) isParsed_ = true;
    return isParsed_;
}

bool ZoProfileConfigXMLPeek::isConfiguration() {
    if (!isParsed_) parse();
    // An exact float comparison; "0.7" and "0.70" both read as the same float.
    return modDate_.has_value() && format_ == 0.7f;
}

void ZoProfileConfigXMLPeek::startElement(const std::string& name, const Attributes& attributes) {
    elementStack_.push_back(name);
    // Only the root "configuration" element at depth 1 sets the date and format.
    if (name == "configuration" && elementStack_.size() == 1) {
        isConfigRoot_ = true;
        readModDate(attributes);
        format_ = floatValue(attribute(attributes, "format"));
    } else if (name == "chronicle") {
        readModDate(attributes);
    }
    // Outside the if-chain, so a "value" element at any depth records its gobo image.
    if (name == "value") addPath("gobo_image", attributes);
}
