#include "model/DetermineProfileType.h"

DetermineProfileType::DetermineProfileType(std::string_view xml) : xmlProfileData_(xml), parser_(*this) {}

bool DetermineProfileType::isBasicProfile(std::string_view xml, ProfileElementSearch* search) {
    DetermineProfileType probe(xml);
    if (search) *search = ProfileElementSearch();
    probe.search_ = search;
    return probe.determineIsBasicProfile();
}

bool DetermineProfileType::determineIsBasicProfile() {
    beginParse();
    return isBasicProfile_;
}

bool DetermineProfileType::beginParse() {
    // A parse that runs to the end of the document found no basic-profile mark; one that
    // failed part way keeps only a match found before the failure.
    isBasicProfile_ = false;
    platform::XmlParseResult r = parser_.parse(xmlProfileData_);
    if (r.stopped) return false;
    return r.ok;
}

void DetermineProfileType::startElement(std::string_view name, const platform::XmlAttributeViews& attributes) {
    // The search goes on to the end: the probe stops only at its mark.
    if (search_) search_->elementStarted(name);
    if (name != "profile_editor") return;
    // The first attribute of the name, as findAttribute finds it.
    const std::size_t type = attributes.indexOf("profile_type");
    if (type < attributes.size() && attributes.value(type) == "Basic Profile") {
        isBasicProfile_ = true;
        parser_.stop();
    }
}

ProfileElementSearch ProfileElementSearch::inXML(std::string_view xml) {
    struct Search : platform::XmlEventViewHandler {
        platform::XmlEventParser* parser = nullptr;
        ProfileElementSearch found;
        void startElement(std::string_view name, const platform::XmlAttributeViews&) override {
            if (found.elementStarted(name)) parser->stop();
        }
        void endElement(std::string_view name) override { found.elementEnded(name); }
    } search;
    platform::XmlEventParser parser(search);
    search.parser = &parser;
    parser.parse(xml);
    return search.found;
}

FindConfigFileName::FindConfigFileName(std::string_view xml) : xmlProfileData_(xml), parser_(*this) {}

std::optional<std::string> FindConfigFileName::findConfigFileName(std::string_view xml) {
    FindConfigFileName probe(xml);
    probe.beginParse();
    return probe.configFileName();
}

bool FindConfigFileName::beginParse() {
    platform::XmlParseResult r = parser_.parse(xmlProfileData_);
    if (r.stopped) return false;
    return r.ok;
}

void FindConfigFileName::startElement(const std::string& name, const Attributes& attributes) {
    if (name != "patch") return;
    if (const std::string* value = platform::findAttribute(attributes, "default_configuration")) {
        configFileName_ = *value;
        parser_.stop();
    }
}
