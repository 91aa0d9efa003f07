#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/XmlEventParser.h"

// Whether the profile loader finds a profile in an XML: a `profile` element at any depth. The
// loader passes over the elements it does not know, so a profile wrapped in other elements
// (a `profile_library` around one `profile`) loads as if it stood alone. The loader reads every
// `profile` element that lies inside no other one into its one model, so the search counts
// those, and stops at the second: a file that holds two profiles side by side cannot be opened
// as one.
struct ProfileElementSearch {
    std::optional<std::string> firstElement;  // the document's first element; none when it holds no element
    std::size_t outerProfiles = 0;  // `profile` elements inside no other one, counted up to 2
    std::size_t openProfiles = 0;   // while searching: `profile` elements open around the current element

    bool foundProfile() const { return outerProfiles > 0; }
    // The profile stands inside other elements rather than being the document's root element.
    bool profileIsWrapped() const { return foundProfile() && firstElement && *firstElement != "profile"; }

    // The search over the elements of a document in the order a parser reports them, for a reader
    // that parses the document anyway (the profile-type probe, the loader). elementStarted tells
    // when the search has found all it looks for (a second outer profile).
    // (Inline: the loader asks for every element it reads.)
    bool elementStarted(std::string_view name) {
        if (!firstElement) firstElement = std::string(name);
        if (name != "profile") return false;
        if (openProfiles++ == 0 && outerProfiles < 2) ++outerProfiles;
        return outerProfiles == 2;
    }
    void elementEnded(std::string_view name) {
        if (openProfiles > 0 && name == "profile") --openProfiles;
    }

    static ProfileElementSearch inXML(std::string_view xml);
};

// Tells whether a profile XML is a basic profile (one this editor made as its own): some
// `profile_editor` element has the `profile_type` "Basic Profile". Parsing stops at the first
// match, without building the profile model (nor copying the names and values it passes over).
class DetermineProfileType : private platform::XmlEventViewHandler {
public:
    explicit DetermineProfileType(std::string_view xml = {});

    // With `search`: when the answer is false, the probe has read the whole document (as far as
    // it can be read), and *search holds what ProfileElementSearch::inXML finds in it.
    static bool isBasicProfile(std::string_view xml, ProfileElementSearch* search = nullptr);

    bool determineIsBasicProfile();
    bool beginParse();
    bool isBasicProfile() const { return isBasicProfile_; }
    void setIsBasicProfile(bool v) { isBasicProfile_ = v; }

private:
    void startElement(std::string_view name, const platform::XmlAttributeViews& attributes) override;
    void endElement(std::string_view name) override {
        if (search_) search_->elementEnded(name);
    }

    std::string xmlProfileData_;
    platform::XmlEventParser parser_;
    bool isBasicProfile_ = false;
    ProfileElementSearch* search_ = nullptr;
};

// Finds the name of a profile's default configuration file: the `default_configuration`
// attribute of the first `patch` element that carries one.
class FindConfigFileName : private platform::XmlEventHandler {
public:
    explicit FindConfigFileName(std::string_view xml = {});

    static std::optional<std::string> findConfigFileName(std::string_view xml);

    bool beginParse();
    const std::optional<std::string>& configFileName() const { return configFileName_; }
    void setConfigFileName(std::optional<std::string> name) { configFileName_ = std::move(name); }

private:
    void startElement(const std::string& name, const Attributes& attributes) override;
    void endElement(const std::string&) override {}

    std::string xmlProfileData_;
    platform::XmlEventParser parser_;
    std::optional<std::string> configFileName_;
};
