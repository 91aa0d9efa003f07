#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ArchiveValue.h"
#include "platform/Text.h"
#include "platform/XmlEventParser.h"

// Builds a bundle's preview page: an XHTML page with a head part (bundle name, comment and
// the most frequent manufacturer), one part per profile XML of the bundle and an info part
// (version, creator, creation date), made by filling built-in templates whose placeholders
// stand in braces. Inserted values are escaped for XHTML (braces included, so no value can
// bring a placeholder of its own) and are never filled again.
class ZoProfileQLGenerator : private platform::XmlEventHandler {
public:
    // The page of a file dictionary, as UTF-8 bytes.
    static platform::ArchiveBytes buildHeaderFromFiles(const platform::ArchiveDictionary& files,
                                                       const platform::Text& name, const platform::Text& comment,
                                                       const platform::Text& user);

    ZoProfileQLGenerator(const platform::ArchiveDictionary& profiles, platform::Text name, platform::Text comment,
                         platform::Text user);

    platform::ArchiveBytes build();

    // Fills the placeholders of the profile part being built from one element of its XML.
    void processZoCtrlElement(const std::string& name, const Attributes& attributes);

    // An XML date string as "MMM dd, yyyy HH:mm:ss" in the local time zone (English month
    // names); the empty text when the string is not a readable date.
    static std::string formatXMLDate(std::string_view xmlDate);

private:
    // A template copy with the values given to its placeholders so far. The first value given
    // to a placeholder is the one shown, as when a filled placeholder is gone from the text.
    struct Part {
        std::string_view templ;
        std::map<std::string, std::string, std::less<>> values;
        void fill(std::string_view placeholder, std::string_view value);
        std::string render() const;
    };

    void setHtml();
    void setPerBundleHTML();
    void setPerProfileHTML();
    void setBundleInfoHTML();
    void setManufacturer();

    void startElement(const std::string& name, const Attributes& attributes) override;
    void endElement(const std::string& name) override;
    void characters(const std::string& text) override;

    const platform::ArchiveDictionary& profileDictionary;
    platform::Text bundleName;
    std::vector<Part> quickLookHTML;
    std::string_view htmlHead, htmlProfiles, htmlInfo;
    std::vector<std::pair<std::string, int>> manufacturerCount;  // in the order first met
    platform::Text bundleComment;
    platform::Text userName;
    std::vector<std::string> xmlHierarchy;
    Part* currentHTML = nullptr;
    bool isZoCtrl = false, isWarning = false, isComment = false, dmxChanSet = false;
    int numDMXChannels = 0;
};
