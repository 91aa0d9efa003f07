#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XmlEventParser.h"

class ZoKemProfile;
class ZoKemElementObject;
class ZoKemMacroValue;

// Builds a profile model from the bytes of an XML profile file.
//
// The loader is driven by tables: the elements it accepts and the exact ancestor path under
// which it accepts each, the attributes it reads for each, which elements are list entries and
// which are flags. Everything outside the tables is passed over without a message (an unknown
// element is transparent: its children are tested as if it were not there). When the document
// ends it links buttons to shutter shortcuts and macros and encoders to parameters, and
// corrects the sensitivities of 16-bit parameters.
//
// The profile is built without a document, so no setter registers an undo action or reaches
// a document. In template mode the ranges and shortcuts of the file are dropped and every
// parameter gets a new encoder with new top and bottom shortcuts.
class ZoKemProfileLoader : private platform::XmlEventHandler {
public:
    ZoKemProfileLoader(std::string_view data, bool newFromTemplateMode);
    ~ZoKemProfileLoader() override;
    ZoKemProfileLoader(const ZoKemProfileLoader&) = delete;
    ZoKemProfileLoader& operator=(const ZoKemProfileLoader&) = delete;

    // A loader over the contents of a file (template mode off). A file that cannot be read
    // loads as the model's defaults; parseResult() then tells why.
    static std::unique_ptr<ZoKemProfileLoader> initWithURL(const std::string& path);

    // Parses the whole input and returns the profile in the state that the input left it:
    // a damaged file yields what could be read before the damage.
    std::shared_ptr<ZoKemProfile> loadProfile();

    static std::shared_ptr<ZoKemProfile> profileWithData(std::string_view data);
    static std::shared_ptr<ZoKemProfile> profileWithURL(const std::string& path);

    // How the last parse ended (ok, or the parser's error with its line and column, or why the
    // file could not be read); parseResult().describe() words it for the user.
    const platform::XmlParseResult& parseResult() const { return result_; }
    bool newFromTemplateMode() const { return newFromTemplateMode_; }

private:
    struct Open {
        std::string name;
        std::shared_ptr<ZoKemElementObject> object;  // null for a flag element or a missing child
    };

    void startElement(const std::string& name, const Attributes& attributes) override;
    void endElement(const std::string& name) override;
    void characters(const std::string& text) override;

    bool pathMatches(const std::vector<std::string_view>& path) const;
    void processMacro(const std::string& name, const Attributes& attributes);
    void processCurrentElement(ZoKemElementObject* object, const std::string& name, const Attributes& attributes);
    std::shared_ptr<ZoKemElementObject> objectFor(const std::string& name, bool listEntry, const Attributes& attributes);
    void documentEnded();

    std::string data_;
    bool newFromTemplateMode_;
    std::shared_ptr<ZoKemProfile> profile_;
    std::vector<Open> stack_;
    // One entry per open element of the input: whether its start pushed onto stack_, so that
    // an end tag pops exactly what its own start pushed.
    std::vector<bool> pushed_;
    std::map<std::string, std::shared_ptr<ZoKemMacroValue>> macroObjects_;
    platform::XmlParseResult result_;
    std::string unreadable_;  // why the file could not be read
    bool loaded_ = false;
};
