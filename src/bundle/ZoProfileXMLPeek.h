#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ArchiveValue.h"
#include "platform/Clock.h"
#include "platform/XmlEventParser.h"

// One-pass looks at profile and configuration XMLs that keep only what the bundler needs,
// without building the profile model. The documents come from bundles and folders, so the
// shared event parser reads them: it never loads external entities or DTDs.
class XmlPeek : protected platform::XmlEventHandler {
public:
    virtual ~XmlPeek() = default;

    float format() const { return format_; }
    void setFormat(float f) { format_ = f; }
    const std::optional<platform::TimePoint>& modDate() const { return modDate_; }
    void setModDate(std::optional<platform::TimePoint> d) { modDate_ = d; }
    // Referenced file path -> kind (the attribute name that named it), in the order first met.
    const platform::ArchiveDictionary& paths() const { return paths_; }
    void setPaths(platform::ArchiveDictionary p) { paths_ = std::move(p); }
    const std::vector<std::string>& elementStack() const { return elementStack_; }
    void setElementStack(std::vector<std::string> s) { elementStack_ = std::move(s); }

    // When the attribute is present, records its value as a path of that kind.
    void addPath(std::string_view name, const Attributes& attributes);

    // Why the last parse failed, for the user: the file could not be read, or what is wrong
    // with the XML and where (line and column); empty after a successful parse.
    const std::string& error() const { return error_; }

protected:
    struct FromPath {};
    XmlPeek() = default;
    explicit XmlPeek(std::string bytes) : document_(std::move(bytes)) {}
    // Over the bytes of a file; a file that cannot be read fails the parse with the reason.
    XmlPeek(const std::string& path, FromPath);

    bool runParser();
    // The "mod_date" attribute, when present, sets the date (none when it cannot be read).
    void readModDate(const Attributes& attributes);
    static const std::string* attribute(const Attributes& attributes, std::string_view name);

    void endElement(const std::string& name) override;

    std::string document_;
    std::string unreadable_;  // why the file could not be read
    std::string error_;
    std::vector<std::string> elementStack_;
    float format_ = 0;
    std::optional<platform::TimePoint> modDate_;
    platform::ArchiveDictionary paths_;
};

// A profile XML: fixture identifier, date, format, legacy names and referenced files.
class ZoProfileXMLPeek : public XmlPeek {
public:
    static ZoProfileXMLPeek initWithPath(const std::string& path);
    static ZoProfileXMLPeek initWithData(std::string_view bytes);

    // Runs the parser once (marking the peek parsed first, so a failed parse is not retried);
    // true for a well-formed document.
    bool parse();
    // A date, an identifier, and a format from 0.6 to 0.7 (compared as 32-bit floats).
    bool isProfile();

    // Manufacturer, name and option of the root "profile" element joined by "/" (option "-"
    // when empty); empty unless manufacturer and name are both given.
    const std::string& fixtureID() const { return fixtureID_; }
    void setFixtureID(std::string id) { fixtureID_ = std::move(id); }
    const std::vector<std::string>& legacyNames() const { return legacyNames_; }
    void setLegacyNames(std::vector<std::string> names) { legacyNames_ = std::move(names); }

private:
    explicit ZoProfileXMLPeek(std::string bytes) : XmlPeek(std::move(bytes)) {}
    ZoProfileXMLPeek(const std::string& path, FromPath from) : XmlPeek(path, from) {}
    void startElement(const std::string& name, const Attributes& attributes) override;

    std::string fixtureID_;
    std::vector<std::string> legacyNames_;
    bool isParsed_ = false;
};

// A configuration XML: date, format and the gobo images it names.
class ZoProfileConfigXMLPeek : public XmlPeek {
public:
    static ZoProfileConfigXMLPeek initWithPath(const std::string& path);
    static ZoProfileConfigXMLPeek initWithData(std::string_view bytes);

    // True at once when a parse already succeeded; otherwise runs the parser and counts the
    // peek as parsed only when the document is well-formed.
    bool parse();
    // A date and the format 0.7.
    bool isConfiguration();

private:
    explicit ZoProfileConfigXMLPeek(std::string bytes) : XmlPeek(std::move(bytes)) {}
    ZoProfileConfigXMLPeek(const std::string& path, FromPath from) : XmlPeek(path, from) {}
    void startElement(const std::string& name, const Attributes& attributes) override;

    bool isParsed_ = false;
    bool isConfigRoot_ = false;
};
