#pragma once

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/DetermineProfileType.h"
#include "platform/Text.h"
#include "platform/XmlEventParser.h"

class ZoKemProfile;
class ZoKemElementObject;
class ZoKemMacroValue;
struct LoaderElementRule;  // an entry of the loader's element table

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
class ZoKemProfileLoader : private platform::XmlEventViewHandler {
public:
    // A loader over bytes that the caller keeps alive until loadProfile() has returned.
    ZoKemProfileLoader(std::string_view data, bool newFromTemplateMode);
    // A loader that holds the bytes itself.
    ZoKemProfileLoader(std::string&& data, bool newFromTemplateMode);
    ZoKemProfileLoader(const char* data, bool newFromTemplateMode);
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
    // What ProfileElementSearch::inXML finds in the input, found on the way by the last parse:
    // for a reader that loads the input anyway, and so need not parse it once more.
    const ProfileElementSearch& elementSearch() const { return search_; }
    bool newFromTemplateMode() const { return newFromTemplateMode_; }
    // Whether the load applies the model's rule for the encoders of 16-bit parameters (a
    // sensitivity of 1 becomes 55 or 71, and none inverts its sensitivity); on unless turned off
    // before loadProfile. Off, the model holds those values as the file gives them: for a reader
    // that compares the model's own XML with the file, to which what the rule changes on purpose
    // is no loss.
    void setCorrectsSixteenBitEncoders(bool on) { correctsSixteenBitEncoders_ = on; }

    // Whether the loader (outside template mode) reads an element of this name where the elements
    // it has read around it are `readPath`, outermost first; the elements it passed over are not
    // in the path, as they are not in the loader's. The loader's own copy of the name when it
    // reads the element (it lives as long as the program), empty when it passes the element over.
    // A reader that follows the events of a document beside the model loaded from it (the merge)
    // tells by it which of the document's elements the model holds.
    static std::string_view readsElementAt(std::string_view name, const std::vector<std::string_view>& readPath);
    // Whether the loader reads the attribute of an element of this name, where it reads the element.
    static bool readsAttribute(std::string_view element, std::string_view attribute);

private:
    using Attributes = platform::XmlAttributeViews;
    struct Open {
        std::string_view name;  // the element table's own copy of the name
        std::shared_ptr<ZoKemElementObject> object;  // null for a flag element or a missing child
    };

    void startElement(std::string_view name, const Attributes& attributes) override;
    void endElement(std::string_view name) override;
    void characters(std::string_view text) override;

    void processMacro(std::string_view name, const LoaderElementRule& rule, const Attributes& attributes);
    void processCurrentElement(ZoKemElementObject* object, std::string_view name, const LoaderElementRule& rule,
                               const Attributes& attributes);
    std::shared_ptr<ZoKemElementObject> objectFor(std::string_view name, bool listEntry, const Attributes& attributes);
    // The stored form of an attribute value; a short value that repeats is one shared text.
    platform::Text storedValue(std::string_view raw);
    void documentEnded();

    std::string owned_;     // the bytes, when the loader holds them
    std::string_view data_;
    // Short attribute values made into texts lately ("8", "0", "top", ...), one per slot of a
    // table addressed by a hash of the value: a value that repeats is one shared text.
    std::array<platform::Text, 256> sharedValues_;
    bool newFromTemplateMode_;
    std::shared_ptr<ZoKemProfile> profile_;
    std::vector<Open> stack_;
    // One entry per open element of the input: whether its start pushed onto stack_, so that
    // an end tag pops exactly what its own start pushed.
    std::vector<bool> pushed_;
    std::map<std::string, std::shared_ptr<ZoKemMacroValue>> macroObjects_;
    std::string text_;  // the text of the open comment or edit element, as it came so far
    platform::XmlParseResult result_;
    ProfileElementSearch search_;
    std::string unreadable_;  // why the file could not be read
    bool loaded_ = false;
    bool correctsSixteenBitEncoders_ = true;
};
