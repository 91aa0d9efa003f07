#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Text.h"
#include "platform/XmlEventParser.h"

class ZoKemProfile;
class ZoKemParam;
class ZoKemMacroValue;
class ZoKemEncoder;
class ZoKemElementObject;

// What a merge gives: the merged profile XML, or why there is none. A failed merge never hands
// out part of a document, so a save that gets a failure has nothing to write.
struct ProfileMergeResult {
    bool ok = false;
    std::string xml;    // the merged profile XML (UTF-8); empty when the merge failed
    std::string error;  // why the merge failed; empty when it succeeded
    explicit operator bool() const { return ok; }
};

// Writes the edits of a sanctioned profile (one this editor did not make) back onto the XML it
// was opened from. The kept XML is read event by event and written out again, re-indented with
// one tab per level, with only the values that the editor edits replaced from the model: the
// profile's name, short name and option, the manufacturer and profile-type marker, the
// chronicle's date and status, the edit records, the note, the short label and home value of
// each parameter and reference entry (found by DMX channel), the fixture-control macros, the
// encoders and the 3D focus, beam and draw. Those are replaced only in the elements that the
// loader read into the model, where it read them: an element of the same name elsewhere (a
// parameter's own comment, an edit record of another log) holds nothing of the model and is
// copied. Everything else of the input (elements and attributes the model does not know, in
// document order, attributes in their own order, texts, XML comments and processing
// instructions, inside the profile and around it) is copied where it stands; the text of
// character data sections is kept as ordinary text.
//
// An element that the merge writes from the model is written as the input holds it, content the
// model does not hold included, when the user left the model's values for it as they were opened
// (the model's own XML stands for it when that holds all the input's does):
// - the note's comment and each edit record, whose content is copied as it stands, on one line
//   (a text split by elements, comments or instructions keeps its form). A note the user changed
//   replaces the comment's text, the text of elements inside it included (the note shows it);
//   what held no text is kept after the new text. The model's edit records stand together where
//   the first edit element of the profile stands, in their order, the new ones last.
// - an encoder, a macro and the 3D focus, beam and draw. When the user changed one, the model's
//   element is written with the input's attributes that the loader does not read, and inside it,
//   after its own content, what the input's element holds that the loader does not read (the
//   text, comments and instructions of elements it does read included).
// An encoder or macro that the model no longer holds is left out; its text, comments and
// instructions stay in its parent.
//
// The profile gets the profile_editor element that marks it as edited. One that the input holds
// directly under the profile (left by an earlier merge, or by another program) is kept where it
// stands, with that mark, when it holds anything besides its profile type, and stands for the
// merge's own; one that holds nothing else gives way to the merge's own. So the profile keeps one
// such element however often it is merged, and nothing an old one held is lost.
//
// The profile element may stand inside other elements (a library that wraps its profile): they
// are copied like any element the merge does not handle, and only inside the profile element are
// values replaced. The profile is the element that the loader reads: the first profile element
// that stands in no other one. A profile element inside it is copied; XML with a second profile
// element outside the first (which the loader reads into the same model) is refused.
//
// The profile model is only read.
class ProfileMerge : private platform::XmlEventHandler {
public:
    // Merges the profile's edits onto the kept XML.
    static ProfileMergeResult mergeEdits(std::shared_ptr<const ZoKemProfile> profile,
                                         std::string_view sanctionedProfileData);

    ProfileMerge(std::shared_ptr<const ZoKemProfile> profile, std::string sanctionedProfileData);
    ProfileMerge(const ProfileMerge&) = delete;
    ProfileMerge& operator=(const ProfileMerge&) = delete;
    ~ProfileMerge() override;

    // Reads the whole input once. False when the input is not well-formed XML, holds no profile
    // element or more than one that the loader reads, or is nested deeper than any profile;
    // mergedProfile is then empty and error() says why.
    bool merge();

    const std::shared_ptr<const ZoKemProfile>& profile() const { return profile_; }
    const std::string& sanctionedProfileData() const { return sanctionedProfileData_; }
    const std::string& mergedProfile() const { return mergedProfile_; }
    const std::string& error() const { return error_; }

    // The first entry of the mapping's parameters (parameters and reference entries, not the
    // intensity parameter) whose channel reads as the same integer; null when none does or
    // when the channel reads below 1.
    std::shared_ptr<ZoKemParam> getParamWithDMXChannel(const platform::Text& channel) const;
    // The first of the douse, strike and reset macros whose identifier equals the text.
    std::shared_ptr<ZoKemMacroValue> getMacroValueWithID(const platform::Text& elementID) const;
    // The first encoder of the representations whose value_id equals the text.
    std::shared_ptr<ZoKemEncoder> getEncoderWithValueID(const platform::Text& valueID) const;
    // The parameter and encoder lookups answer from indexes of the profile made with the merge,
    // so that each element of the input is looked up without walking the model; the profile
    // does not change while it is merged.

    // Elements written as empty elements ("/>") when the input gives them no content.
    static bool isSelfClosingElement(std::string_view name);
    // Deepest nesting of elements accepted in the input.
    static constexpr std::size_t kMaxDepth = 128;

private:
    // How the end of an open input element is written.
    enum class Close {
        EndTag,        // "</name>" on a line of its own
        EmptyPending,  // the start tag is still open: "/>" unless content was written since
        Nothing,       // the element was replaced or left out
        Inline,        // a note or edit record copied as it stands: its end decides what stays
        InlineEnd,     // an element inside such a one: "</name>" on the same line
    };
    struct OpenElement {
        std::string name;
        Close close = Close::EndTag;
        bool read = false;         // the loader read the element into the model, where it stands
        bool oldEditor = false;    // a profile_editor directly under the profile
        bool otherAttributes = false;  // such an element with attributes besides its profile type
        // Inside an element written from the model: what the loader reads there is the model's.
        bool insideModel = false;
        std::size_t startAt = 0;   // where its start tag begins in the output
        // For an element copied because the user left its model values as opened: the model's
        // XML of it, written instead at its end when that holds everything the copy holds.
        std::string model;
    };
    using Handler = void (ProfileMerge::*)(const Attributes&);

    void startElement(const std::string& name, const Attributes& attributes) override;
    void endElement(const std::string& name) override;
    void characters(const std::string& text) override;
    void comment(const std::string& text) override;
    void processingInstruction(const std::string& target, const std::string& data) override;
    void closeElement();
    void closeCopiedElement();
    void writeText(const std::string& text);
    // Writes an XML comment or processing instruction where it stands.
    void writeMarkup(const std::string& markup);
    // Writes text, a comment or an instruction on a line of its own, at the level of its place.
    void writeLine(std::string_view content);
    // Runs one step of an event; an exception fails the merge.
    template <class F>
    void guarded(F&& step);

    // Element handlers: each writes what stands for the input element.
    void profileXMLElement(const Attributes& attributes);
    void profileEditorElement(const Attributes& attributes);
    void chronicleXMLElement(const Attributes& attributes);
    void editXMLElement(const Attributes& attributes);
    void commentXMLElement(const Attributes& attributes);
    void referenceXMLElement(const Attributes& attributes);
    void paramXMLElement(const Attributes& attributes);
    void macro_valueXMLElement(const Attributes& attributes);
    void encoderXMLElement(const Attributes& attributes);
    void focusXMLElement(const Attributes& attributes);
    void beamXMLElement(const Attributes& attributes);
    void drawXMLElement(const Attributes& attributes);
    void info3DElement(const ZoKemElementObject* element, const ZoKemElementObject* opened,
                       const Attributes& attributes);
    static Handler handlerFor(std::string_view name);

    // Writes the model's XML of the current element (empty when the model no longer has it): the
    // input's element as it stands when the model's values equal those opened (`openedXML`),
    // else the model's element with what the input's holds beyond the model.
    void modelElement(const std::string& xml, const std::string& openedXML, const Attributes& attributes);

    // The note's comment and the edit records: copied with their content as it stands, on one
    // line, then decided at their end (writeNote, keepRecord).
    void startInline(const Attributes& attributes);
    void startInlineChild(const Attributes& attributes);
    void finishInline();
    void writeNote(const std::string& copy);
    void keepRecord(const std::string& copy);
    // Writes the edit records where the first edit element stands.
    void writeRecords();

    // Copies the start tag of the current element with the given attribute text.
    void copyStartTag(const std::string& attributeText);
    // Writes a one-line empty element (model XML ending in "/>") so that content the input gives
    // it can still go inside.
    void writeEmptyElementLine(const std::string& line);
    // Leaves out the current element's elements; its text, comments and processing instructions
    // stay, in its parent.
    void replaceContent();

    // Appends output, first closing a start tag left open for an element that now gets content.
    void write(std::string_view text);
    void fail(std::string message);
    // Indexes the model's parameters by channel and its encoders by value_id.
    void indexModel();
    // Whether the model's entry holds the short label and home value that the first entry on the
    // channel held as opened (while the merge runs).
    bool leftAsOpened(const ZoKemParam& entry, const platform::Text& channel) const;

    // The current element's depth: the number of its open ancestors.
    std::size_t depth() const { return open_.empty() ? 0 : open_.size() - 1; }
    std::string tabs() const { return std::string(depth(), '\t'); }

    std::shared_ptr<const ZoKemProfile> profile_;
    std::string sanctionedProfileData_;
    std::string mergedProfile_;
    std::string error_;
    platform::XmlEventParser parser_;

    std::vector<OpenElement> open_;  // the open input elements, outermost first
    // The open input elements that the loader read, outermost first, as the loader names them.
    std::vector<std::string_view> readPath_;
    std::unordered_map<int, std::shared_ptr<ZoKemParam>> paramsByChannel_;       // the first on each channel
    std::unordered_map<std::string, std::shared_ptr<ZoKemEncoder>> encodersByValueID_;  // the first of each
    // The profile as loaded from the input, while the merge runs, indexed as the model is.
    std::shared_ptr<const ZoKemProfile> opened_;
    std::unordered_map<int, std::shared_ptr<ZoKemParam>> openedParamsByChannel_;
    std::unordered_map<std::string, std::shared_ptr<ZoKemEncoder>> openedEncodersByValueID_;
    std::size_t pendingEmpty_ = 0;   // 1 + index of the element whose start tag is open, or 0
    std::size_t replaced_ = 0;       // 1 + index of the element whose content is left out, or 0
    std::size_t profileAt_ = 0;      // 1 + index of the profile element being merged, or 0
    // Where the profile_editor written with the profile's start tag stands in the output, and its
    // length; npos once an old one has taken its place.
    std::size_t markerAt_ = std::string::npos;
    std::size_t markerLength_ = 0;
    std::string rootName_;           // the input's root element, for the message of a non-profile
    // The note or edit record being copied as it stands: 1 + its index, or 0; its attributes, all
    // its text as it came, and what of its content holds no text.
    std::size_t inlineAt_ = 0;
    Attributes inlineAttributes_;
    std::string wholeText_;
    std::string nonText_;
    bool childHasText_ = false;      // the current element directly inside it holds text
    // Where the edit records go, at what depth, and those of the input's edit elements read so far.
    std::size_t recordsAt_ = std::string::npos;
    std::size_t recordsDepth_ = 0;
    std::size_t editsRead_ = 0;
    std::vector<std::string> records_;
    bool profileFound_ = false;      // the profile element has started
    bool failed_ = false;
};
