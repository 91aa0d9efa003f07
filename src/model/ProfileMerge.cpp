#include "model/ProfileMerge.h"

#include <array>
#include <exception>
#include <utility>

#include "model/ZoKem3DBeam.h"
#include "model/ZoKem3DDraw.h"
#include "model/ZoKem3DFocus.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemComment.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemProfileLoader.h"
#include "model/ZoKemRepresentation.h"
#include "platform/XmlContent.h"
#include "platform/XmlEscape.h"

using platform::Text;

namespace {

const char* const kProfileType = "User Edited Sanctioned Profile";

// ` name="value"`, escaped.
std::string attribute(std::string_view name, std::string_view value) {
    std::string out = " ";
    out += name;
    out += "=\"";
    out += platform::xmlEscapeAttribute(value);
    out += '"';
    return out;
}

// The model's value where it has one; an absent model value keeps the input's own value, so
// that no "(null)" is written over what the file holds.
const std::string& modelOrInput(const Text& model, const std::string& input) {
    return model.present() ? model.str() : input;
}

// The attributes as the input gives them, in their order.
std::string copiedAttributes(const platform::XmlEventHandler::Attributes& attributes) {
    std::string text;
    for (const auto& [key, value] : attributes) text += attribute(key, value);
    return text;
}

// The model's XML of an element with the input's attributes that the loader does not read added
// to its start tag, after the model's own.
std::string withUnreadAttributes(std::string xml, std::string_view name,
                                 const platform::XmlEventHandler::Attributes& attributes) {
    std::string unread;
    for (const auto& [key, value] : attributes)
        if (!ZoKemProfileLoader::readsAttribute(name, key)) unread += attribute(key, value);
    // Attribute values are escaped, so the first '>' ends the start tag.
    std::size_t end = xml.find('>');
    if (unread.empty() || end == std::string::npos) return xml;
    if (end > 0 && xml[end - 1] == '/') --end;
    if (end > 0 && xml[end - 1] == ' ') --end;
    xml.insert(end, unread);
    return xml;
}

// The note of a profile, absent when it has none.
Text noteOf(const ZoKemProfile& profile) {
    const ZoKemPatch* patch = profile.patch().get();
    const ZoKemNotation* notation = patch ? patch->notation().get() : nullptr;
    const ZoKemComment* comment = notation ? notation->comment().get() : nullptr;
    return comment ? comment->comment() : Text();
}

const ZoKemElementObject* focusOf(const ZoKemProfile& p) { return p.info_3d() ? p.info_3d()->focus().get() : nullptr; }
const ZoKemElementObject* beamOf(const ZoKemProfile& p) { return p.info_3d() ? p.info_3d()->beam().get() : nullptr; }
const ZoKemElementObject* drawOf(const ZoKemProfile& p) { return p.info_3d() ? p.info_3d()->draw().get() : nullptr; }

// The first of the douse, strike and reset macros of the profile whose identifier equals the text.
std::shared_ptr<ZoKemMacroValue> macroValueWithID(const ZoKemProfile& profile, const Text& elementID) {
    const ZoKemControlMacros* macros = profile.control_macros().get();
    if (!macros) return nullptr;
    for (const auto* m : {&macros->douseMacro(), &macros->strikeMacro(), &macros->resetMacro()})
        if (*m && (*m)->elementID().isEqualTo(elementID)) return *m;
    return nullptr;
}

// The first parameter or reference entry of the profile on each channel from 1.
void indexParams(const ZoKemProfile& profile, std::unordered_map<int, std::shared_ptr<ZoKemParam>>& index) {
    if (const ZoKemMapping* mapping = profile.mappings().get())
        for (const auto& p : mapping->params())
            if (const int channel = p ? p->dmx_channel().intValue() : 0; channel >= 1) index.try_emplace(channel, p);
}

// The first encoder of each value_id of the profile.
void indexEncoders(const ZoKemProfile& profile, std::unordered_map<std::string, std::shared_ptr<ZoKemEncoder>>& index) {
    if (const ZoKemRepresentation* representations = profile.representations().get())
        for (const auto& e : representations->encoders())
            if (e && e->value_id().present()) index.try_emplace(e->value_id().str(), e);
}

} // namespace

ProfileMergeResult ProfileMerge::mergeEdits(std::shared_ptr<const ZoKemProfile> profile,
                                            std::string_view sanctionedProfileData) {
    ProfileMerge merge(std::move(profile), std::string(sanctionedProfileData));
    ProfileMergeResult result;
    result.ok = merge.merge();
    if (result.ok) result.xml = std::move(merge.mergedProfile_);
    else result.error = merge.error_;
    return result;
}

ProfileMerge::ProfileMerge(std::shared_ptr<const ZoKemProfile> profile, std::string sanctionedProfileData)
    : profile_(std::move(profile)), sanctionedProfileData_(std::move(sanctionedProfileData)), parser_(*this) {
    indexModel();
}

ProfileMerge::~ProfileMerge() = default;

bool ProfileMerge::isSelfClosingElement(std::string_view name) {
    static const std::array<std::string_view, 31> names = {
        "preheat",         "multi_address_control", "multi_address_intensity", "color_as_intensity",
        "separate_intensity", "preselected_option", "reference",              "do_not_break?",
        "shortcut",        "while_active",          "while_active_else",       "reverse_orientation?",
        "for_active_set",  "do_not_infer_limits",   "value",                   "group_of_values",
        "step",            "delay",                 "action",                  "snap",
        "reverse",         "invert_sensitivity",    "wrap",                    "default",
        "object",          "button",                "tab",                     "palette",
        "focus",           "beam",                  "draw"};
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

bool ProfileMerge::merge() {
    mergedProfile_.clear();
    mergedProfile_.reserve(sanctionedProfileData_.size());
    error_.clear();
    open_.clear();
    readPath_.clear();
    markerAt_ = recordsAt_ = std::string::npos;
    pendingEmpty_ = replaced_ = profileAt_ = inlineAt_ = editsRead_ = recordsDepth_ = 0;
    profileFound_ = failed_ = false;
    rootName_.clear();
    records_.clear();

    if (!profile_) {
        error_ = "There is no profile to merge";
        return false;
    }
    // The profile as the input gives it: an element whose values the user left as they were
    // opened is written as the input holds it, with what the model does not hold.
    opened_ = ZoKemProfileLoader::profileWithData(sanctionedProfileData_);
    openedParamsByChannel_.clear();
    openedEncodersByValueID_.clear();
    indexParams(*opened_, openedParamsByChannel_);
    indexEncoders(*opened_, openedEncodersByValueID_);
    mergedProfile_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const platform::XmlParseResult result = parser_.parse(sanctionedProfileData_);
    if (!failed_ && !result.ok) {
        failed_ = true;
        error_ = "The profile XML cannot be read: " + result.describe();
    }
    if (!failed_ && !profileFound_) {
        failed_ = true;
        error_ = "The XML is not a profile: its root element <" + rootName_ + "> holds no <profile> element";
    }
    opened_.reset();
    openedParamsByChannel_.clear();
    openedEncodersByValueID_.clear();
    if (failed_) {
        mergedProfile_.clear();
        return false;
    }
    return true;
}

void ProfileMerge::fail(std::string message) {
    if (failed_) return;
    failed_ = true;
    error_ = std::move(message);
    parser_.stop();
}

template <class F>
void ProfileMerge::guarded(F&& step) {
    // No exception may cross the parser's callbacks: a failure ends the merge instead.
    try {
        step();
    } catch (const std::exception& e) {
        fail(std::string("The profile could not be merged: ") + e.what());
    }
}

void ProfileMerge::write(std::string_view text) {
    if (pendingEmpty_) {
        // The element gets content after all: close its start tag; its end writes an end tag.
        mergedProfile_ += ">\n";
        open_[pendingEmpty_ - 1].close = Close::EndTag;
        pendingEmpty_ = 0;
    }
    mergedProfile_ += text;
}

ProfileMerge::Handler ProfileMerge::handlerFor(std::string_view name) {
    // The profile element itself is no entry: only the one that the loader reads is merged.
    static const std::array<std::pair<std::string_view, Handler>, 10> handlers = {{
        {"chronicle", &ProfileMerge::chronicleXMLElement},
        {"edit", &ProfileMerge::editXMLElement},
        {"comment", &ProfileMerge::commentXMLElement},
        {"reference", &ProfileMerge::referenceXMLElement},
        {"param", &ProfileMerge::paramXMLElement},
        {"macro_value", &ProfileMerge::macro_valueXMLElement},
        {"encoder", &ProfileMerge::encoderXMLElement},
        {"focus", &ProfileMerge::focusXMLElement},
        {"beam", &ProfileMerge::beamXMLElement},
        {"draw", &ProfileMerge::drawXMLElement},
    }};
    for (const auto& [n, handler] : handlers)
        if (n == name) return handler;
    return nullptr;
}

void ProfileMerge::startElement(const std::string& name, const Attributes& attributes) {
    if (failed_) return;
    if (open_.empty()) rootName_ = name;
    if (open_.size() >= kMaxDepth) {
        fail("The profile XML nests elements more than " + std::to_string(kMaxDepth) + " deep");
        return;
    }
    // The loader reads every profile element that stands inside no other one (a library may wrap
    // its profile in elements of its own), all into the one model, and passes over a profile
    // element inside the profile. So the first such element is the profile; a second one has put
    // its values into the same model, where no edit can be told to belong to one or the other.
    const bool startsProfile = name == "profile" && !profileAt_;
    if (startsProfile && profileFound_) {
        fail("The XML holds more than one profile: a second <profile> element follows the first, and "
             "the editor read both as one profile");
        return;
    }
    // The model holds what the loader reads, where the loader reads it.
    const std::string_view readAs = ZoKemProfileLoader::readsElementAt(name, readPath_);
    if (!readAs.empty()) readPath_.push_back(readAs);
    OpenElement element;
    element.name = name;
    element.close = Close::Nothing;
    element.read = !readAs.empty();
    element.insideModel = !open_.empty() && open_.back().insideModel;
    open_.push_back(std::move(element));
    if (replaced_) return;
    if (inlineAt_) {
        guarded([&] { startInlineChild(attributes); });
        return;
    }
    if (startsProfile) {
        profileFound_ = true;
        profileAt_ = open_.size();
        guarded([&] { profileXMLElement(attributes); });
        return;
    }
    if (name == "profile_editor" && profileAt_ && profileAt_ == open_.size() - 1) {
        guarded([&] { profileEditorElement(attributes); });
        return;
    }
    // A handler writes what the model holds in place of the input's element, so it acts only on
    // an element that the loader read into the model. Every other element (outside the profile,
    // or one of the same name elsewhere in it, such as a parameter's own comment) is copied as it
    // stands, with its text.
    guarded([&] {
        const bool read = profileAt_ && open_.back().read;
        if (Handler handler = read ? handlerFor(name) : nullptr) (this->*handler)(attributes);
        // Inside an element written from the model, what the loader read is the model's.
        else if (read && open_.back().insideModel) replaceContent();
        else copyStartTag(copiedAttributes(attributes));
    });
}

void ProfileMerge::endElement(const std::string&) {
    if (failed_ || open_.empty()) return;
    guarded([&] { closeElement(); });
}

void ProfileMerge::closeElement() {
    const std::size_t index = open_.size() - 1;
    const OpenElement& element = open_.back();
    if (element.close == Close::Inline) {
        finishInline();
    } else if (element.close == Close::InlineEnd) {
        write("</" + element.name + ">");
        // A part of the note that holds no text.
        if (index == inlineAt_ && !childHasText_) nonText_ += std::string_view(mergedProfile_).substr(element.startAt);
    } else {
        closeCopiedElement();
    }
    if (replaced_ == index + 1) replaced_ = 0;
    if (profileAt_ == index + 1) {
        writeRecords();
        profileAt_ = 0;
    }
    if (element.read) readPath_.pop_back();
    open_.pop_back();
}

void ProfileMerge::closeCopiedElement() {
    const std::size_t index = open_.size() - 1;
    const OpenElement& element = open_.back();
    const bool empty = pendingEmpty_ == index + 1;  // no content was written inside it
    const bool oldEditorKept = element.oldEditor && (element.otherAttributes || !empty);
    if (element.oldEditor && !oldEditorKept) {
        // An old profile_editor that held nothing but its profile type: the merge's own stands
        // for it.
        mergedProfile_.resize(element.startAt);
        pendingEmpty_ = 0;
    } else if (empty) {
        mergedProfile_ += "/>\n";
        pendingEmpty_ = 0;
    } else if (element.close == Close::EndTag) {
        write(tabs() + "</" + element.name + ">\n");
    }
    if (oldEditorKept && markerAt_ != std::string::npos) {
        // The old profile_editor was kept with the merge's profile type: it takes the place of
        // the one written with the profile's start tag, so the profile keeps one.
        mergedProfile_.erase(markerAt_, markerLength_);
        if (recordsAt_ != std::string::npos && recordsAt_ > markerAt_) recordsAt_ -= markerLength_;
        markerAt_ = std::string::npos;
    }
    // The input's element holds nothing that the model's does not: the model's is written. (Copied
    // as the model writes it, it is the model's already.)
    const std::string_view copied = std::string_view(mergedProfile_).substr(element.startAt);
    if (!element.model.empty() && copied != element.model && !platform::xmlContentNotKept(copied, element.model)) {
        mergedProfile_.resize(element.startAt);
        mergedProfile_ += element.model;
    }
}

void ProfileMerge::characters(const std::string& text) {
    if (failed_ || open_.empty()) return;
    guarded([&] { writeText(text); });
}

void ProfileMerge::writeText(const std::string& text) {
    if (inlineAt_) {
        // Inside a note or an edit record copied as it stands: the text as it stands.
        wholeText_ += text;
        if (open_.size() > inlineAt_ && !platform::trimXmlWhitespace(text).empty()) childHasText_ = true;
        write(platform::xmlEscapeText(text));
        return;
    }
    const std::string_view t = platform::trimXmlWhitespace(text);
    if (!t.empty()) writeLine(platform::xmlEscapeText(t));
}

void ProfileMerge::comment(const std::string& text) {
    if (!failed_) guarded([&] { writeMarkup("<!--" + text + "-->"); });
}

void ProfileMerge::processingInstruction(const std::string& target, const std::string& data) {
    if (!failed_) guarded([&] { writeMarkup("<?" + target + (data.empty() ? "" : " " + data) + "?>"); });
}

void ProfileMerge::writeMarkup(const std::string& markup) {
    if (inlineAt_) {
        write(markup);
        if (open_.size() == inlineAt_) nonText_ += markup;
        return;
    }
    writeLine(markup);
}

void ProfileMerge::writeLine(std::string_view content) {
    // Text stands one level deeper than its element, a comment or instruction outside the root at
    // none. What is kept from inside a replaced element lands in that element's parent, and is
    // indented as the parent's text.
    const std::size_t level = replaced_ ? replaced_ - 1 : open_.size();
    write(std::string(level, '\t'));
    write(content);
    write("\n");
}

void ProfileMerge::copyStartTag(const std::string& attributeText) {
    const std::string head = tabs() + "<" + open_.back().name + attributeText;
    if (isSelfClosingElement(open_.back().name)) {
        write(head);
        open_.back().close = Close::EmptyPending;
        pendingEmpty_ = open_.size();
    } else {
        write(head + ">\n");
        open_.back().close = Close::EndTag;
    }
}

void ProfileMerge::writeEmptyElementLine(const std::string& line) {
    static constexpr std::string_view end = "/>\n";
    const bool oneEmptyLine = line.size() > end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0 &&
                              line.find('\n') == line.size() - 1;
    if (!oneEmptyLine) {
        // Not the one line expected: write it whole, and nothing of the input inside it.
        write(line);
        replaceContent();
        return;
    }
    write(std::string_view(line).substr(0, line.size() - end.size()));
    open_.back().close = Close::EmptyPending;
    pendingEmpty_ = open_.size();
}

void ProfileMerge::replaceContent() {
    open_.back().close = Close::Nothing;
    replaced_ = open_.size();
}

void ProfileMerge::profileXMLElement(const Attributes& attributes) {
    const ZoKemProfile& p = *profile_;
    std::string text;
    for (const auto& [key, value] : attributes) {
        if (key == "name") text += attribute(key, modelOrInput(p.name(), value));
        else if (key == "short_name") text += attribute(key, modelOrInput(p.short_name(), value));
        else if (key == "option") text += attribute(key, modelOrInput(p.option(), value));
        else if (key == "manufacturer") text += attribute(key, "Basic Profile");
        else text += attribute(key, value);
    }
    write(tabs() + "<profile" + text + ">\n");
    const std::string marker = tabs() + "\t<profile_editor profile_type=\"" + kProfileType + "\"/>\n";
    markerAt_ = mergedProfile_.size();
    markerLength_ = marker.size();
    write(marker);
    open_.back().close = Close::EndTag;
}

void ProfileMerge::profileEditorElement(const Attributes& attributes) {
    // A profile_editor directly under the profile, left by an earlier merge or by another
    // program. It is written where it stands with the merge's profile type, and with its other
    // attributes and its content. When it holds nothing else it is taken out again at its end
    // (the one written with the profile's start tag stands for it); when it holds more, it takes
    // that one's place. Either way the profile keeps one such element over repeated merges, and
    // nothing an old one held is lost.
    std::string text;
    bool typed = false;
    for (const auto& [key, value] : attributes) {
        if (key == "profile_type") {
            text += attribute(key, kProfileType);
            typed = true;
        } else {
            text += attribute(key, value);
        }
    }
    if (!typed) text = attribute("profile_type", kProfileType) + text;
    write({});  // closes a start tag left open, so that what follows is this element's alone
    OpenElement& element = open_.back();
    element.oldEditor = true;
    element.otherAttributes = attributes.size() > (typed ? 1u : 0u);
    element.startAt = mergedProfile_.size();
    write(tabs() + "<profile_editor" + text);
    element.close = Close::EmptyPending;
    pendingEmpty_ = open_.size();
}

void ProfileMerge::chronicleXMLElement(const Attributes& attributes) {
    const ZoKemChronicle* chronicle = profile_->chronicle().get();
    std::string text;
    for (const auto& [key, value] : attributes) {
        if (key == "mod_date" && chronicle) text += attribute(key, modelOrInput(chronicle->mod_date(), value));
        else if (key == "status") text += attribute(key, "b");
        else text += attribute(key, value);
    }
    copyStartTag(text);
}

void ProfileMerge::editXMLElement(const Attributes& attributes) {
    // The model's edit records (those of the input and the new ones) stand together where the
    // first edit element of the profile stands. They are written there when the profile ends, once
    // every edit element of the input has been read: an input record that the model holds
    // unchanged is written as the input gives it, where it holds more than the model does.
    if (recordsAt_ == std::string::npos) {
        write({});
        recordsAt_ = mergedProfile_.size();
        recordsDepth_ = depth();
    }
    startInline(attributes);
}

void ProfileMerge::commentXMLElement(const Attributes& attributes) {
    startInline(attributes);
}

void ProfileMerge::startInline(const Attributes& attributes) {
    // The element is copied as it stands, its content on the line of its tags, and replaced at its
    // end when the model's values for it differ or the model's element holds all it holds.
    write({});
    OpenElement& element = open_.back();
    element.close = Close::Inline;
    element.startAt = mergedProfile_.size();
    inlineAt_ = open_.size();
    inlineAttributes_ = attributes;
    wholeText_.clear();
    nonText_.clear();
    write(tabs() + "<" + element.name + copiedAttributes(attributes) + ">");
}

void ProfileMerge::startInlineChild(const Attributes& attributes) {
    OpenElement& element = open_.back();
    element.close = Close::InlineEnd;
    element.startAt = mergedProfile_.size();
    if (open_.size() == inlineAt_ + 1) childHasText_ = false;
    write("<" + element.name + copiedAttributes(attributes) + ">");
}

void ProfileMerge::finishInline() {
    const OpenElement& element = open_.back();
    write("</" + element.name + ">");
    const std::string copy = mergedProfile_.substr(element.startAt);
    mergedProfile_.resize(element.startAt);
    inlineAt_ = 0;
    if (element.name == "edit") keepRecord(copy);
    else writeNote(copy);
}

void ProfileMerge::writeNote(const std::string& copy) {
    // The note as the user left it (or none in the model): this element's own text, or the
    // element as it stands where it holds more than its text. A note the user changed replaces
    // the element's text, and the text of the elements inside it, which the note showed; what
    // held no text (XML comments, processing instructions, elements without text) is kept after it.
    const Text note = noteOf(*profile_);
    const bool unchanged = note.isNull() || note == noteOf(*opened_);
    std::string written = tabs() + "<comment" + copiedAttributes(inlineAttributes_) + ">";
    if (unchanged) written += platform::xmlEscapeText(platform::trimXmlWhitespace(wholeText_));
    else written += platform::xmlEscapeText(note.view()) + nonText_;
    written += "</comment>";
    if (unchanged && platform::xmlContentNotKept(copy, written)) written = copy;
    write(written + "\n");
}

void ProfileMerge::keepRecord(const std::string& copy) {
    // The k-th edit element that the loader read is the model's k-th record (records are only
    // ever added to the model).
    const std::size_t k = editsRead_++;
    const ZoKemChronicle* chronicle = profile_->chronicle().get();
    if (!chronicle || k >= chronicle->edits().size() || !chronicle->edits()[k]) return;
    const ZoKemEdit& record = *chronicle->edits()[k];
    const ZoKemChronicle* openedChronicle = opened_->chronicle().get();
    const ZoKemEdit* opened =
        openedChronicle && k < openedChronicle->edits().size() ? openedChronicle->edits()[k].get() : nullptr;
    // A record without a date gets the time of its loading, which differs from load to load.
    const bool dated = platform::findAttribute(inlineAttributes_, "dts") != nullptr;
    const bool unchanged = opened && record.person() == opened->person() &&
                           record.editText() == opened->editText() && (!dated || record.dts() == opened->dts());
    std::string written = record.toXML(static_cast<int>(recordsDepth_));
    if (!unchanged) {
        // As for the note: the model's text, with what held no text kept after it.
        written = withUnreadAttributes(std::move(written), "edit", inlineAttributes_);
        if (!nonText_.empty()) {
            static constexpr std::string_view empty = " />\n", end = "</edit>\n";
            if (written.ends_with(empty)) written.replace(written.size() - empty.size(), empty.size(), ">" + nonText_ + std::string(end));
            else if (written.ends_with(end)) written.insert(written.size() - end.size(), nonText_);
        }
    } else if (platform::xmlContentNotKept(copy, written)) {
        const std::size_t tagAt = copy.find('<');
        written = std::string(recordsDepth_, '\t') + copy.substr(tagAt) + "\n";
    }
    records_.push_back(std::move(written));
}

void ProfileMerge::writeRecords() {
    // An input without edit elements receives none of the model's records.
    if (recordsAt_ == std::string::npos) return;
    std::string text;
    for (const std::string& record : records_) text += record;
    if (const ZoKemChronicle* chronicle = profile_->chronicle().get())
        for (std::size_t k = editsRead_; k < chronicle->edits().size(); ++k)
            if (const auto& edit = chronicle->edits()[k]) text += edit->toXML(static_cast<int>(recordsDepth_));
    mergedProfile_.insert(recordsAt_, text);
    recordsAt_ = std::string::npos;
}

void ProfileMerge::referenceXMLElement(const Attributes& attributes) {
    const std::string* channel = platform::findAttribute(attributes, "dmx_channel");
    const std::shared_ptr<ZoKemParam> entry = channel ? getParamWithDMXChannel(Text(*channel)) : nullptr;
    const bool changed = entry && !leftAsOpened(*entry, Text(*channel));
    std::string text;
    for (const auto& [key, value] : attributes) {
        if (key == "short_label" && changed) text += attribute(key, modelOrInput(entry->short_label(), value));
        else text += attribute(key, value);
    }
    copyStartTag(text);
}

void ProfileMerge::paramXMLElement(const Attributes& attributes) {
    const std::string* name = platform::findAttribute(attributes, "param_name");
    const std::string* channel = platform::findAttribute(attributes, "dmx_channel");
    std::shared_ptr<ZoKemParam> entry;
    if (!(name && *name == "Intensity") && channel) entry = getParamWithDMXChannel(Text(*channel));
    std::string text;
    if (entry) {
        // The model's short label and home value come first (where the model has none, the
        // input's own value), then the input's other attributes in their order. While the user
        // leaves the model's entry as opened, the input's own values stand: an input parameter
        // that shares the entry's channel keeps its own.
        const bool own = leftAsOpened(*entry, Text(*channel));
        const std::string* label = platform::findAttribute(attributes, "short_label");
        const std::string* home = platform::findAttribute(attributes, "home_value");
        if (own && label) text += attribute("short_label", *label);
        else if (entry->short_label().present()) text += attribute("short_label", entry->short_label().view());
        else if (label) text += attribute("short_label", *label);
        if (own && home) text += attribute("home_value", *home);
        else if (entry->home_value().present()) text += attribute("home_value", entry->home_value().view());
        else if (home) text += attribute("home_value", *home);
    }
    for (const auto& [key, value] : attributes) {
        if (entry && (key == "short_label" || key == "home_value")) continue;
        text += attribute(key, value);
    }
    copyStartTag(text);
}

void ProfileMerge::macro_valueXMLElement(const Attributes& attributes) {
    const std::string* id = platform::findAttribute(attributes, "id");
    const std::shared_ptr<ZoKemMacroValue> macro = id ? getMacroValueWithID(Text(*id)) : nullptr;
    if (!macro) {
        copyStartTag(copiedAttributes(attributes));
        return;
    }
    const std::shared_ptr<ZoKemMacroValue> opened = macroValueWithID(*opened_, Text(*id));
    modelElement(macro->toXML(static_cast<int>(depth())), opened ? opened->toXML(static_cast<int>(depth())) : "",
                 attributes);
}

void ProfileMerge::encoderXMLElement(const Attributes& attributes) {
    const std::string* valueID = platform::findAttribute(attributes, "value_id");
    const std::shared_ptr<ZoKemEncoder> encoder = valueID ? getEncoderWithValueID(Text(*valueID)) : nullptr;
    if (!encoder) {
        replaceContent();
        return;
    }
    const auto opened = openedEncodersByValueID_.find(*valueID);
    modelElement(encoder->toXML(static_cast<int>(depth())),
                 opened == openedEncodersByValueID_.end() ? "" : opened->second->toXML(static_cast<int>(depth())),
                 attributes);
}

void ProfileMerge::focusXMLElement(const Attributes& attributes) {
    info3DElement(focusOf(*profile_), focusOf(*opened_), attributes);
}

void ProfileMerge::beamXMLElement(const Attributes& attributes) {
    info3DElement(beamOf(*profile_), beamOf(*opened_), attributes);
}

void ProfileMerge::drawXMLElement(const Attributes& attributes) {
    info3DElement(drawOf(*profile_), drawOf(*opened_), attributes);
}

void ProfileMerge::info3DElement(const ZoKemElementObject* element, const ZoKemElementObject* opened,
                                 const Attributes& attributes) {
    if (!element) {
        copyStartTag(copiedAttributes(attributes));
        return;
    }
    modelElement(element->toXML(static_cast<int>(depth())), opened ? opened->toXML(static_cast<int>(depth())) : "",
                 attributes);
}

void ProfileMerge::modelElement(const std::string& xml, const std::string& openedXML, const Attributes& attributes) {
    if (xml.empty()) {
        // The model no longer has the element (an encoder the user removed, a macro emptied): it
        // is left out, and what it held besides elements is kept in its parent.
        replaceContent();
        return;
    }
    if (xml == openedXML) {
        // The user left the element as it was opened: it is copied as it stands, and written as
        // the model's at its end when that holds all it holds.
        write({});
        const std::size_t startAt = mergedProfile_.size();
        copyStartTag(copiedAttributes(attributes));
        open_.back().startAt = startAt;
        open_.back().model = xml;
        open_.back().insideModel = false;
        return;
    }
    // The user changed it: the model's element, with the input's attributes that the loader does
    // not read, and inside it, after the model's own content, everything of the input element
    // that the model does not hold.
    open_.back().insideModel = true;
    const std::string text = withUnreadAttributes(xml, open_.back().name, attributes);
    const std::string endTag = tabs() + "</" + open_.back().name + ">\n";
    if (text.size() > endTag.size() && text.compare(text.size() - endTag.size(), endTag.size(), endTag) == 0) {
        write(std::string_view(text).substr(0, text.size() - endTag.size()));
        open_.back().close = Close::EndTag;
    } else {
        writeEmptyElementLine(text);
    }
}

void ProfileMerge::indexModel() {
    if (!profile_) return;
    indexParams(*profile_, paramsByChannel_);
    indexEncoders(*profile_, encodersByValueID_);
}

bool ProfileMerge::leftAsOpened(const ZoKemParam& entry, const Text& channel) const {
    const auto opened = openedParamsByChannel_.find(channel.intValue());
    return opened != openedParamsByChannel_.end() && entry.short_label() == opened->second->short_label() &&
           entry.home_value() == opened->second->home_value();
}

std::shared_ptr<ZoKemParam> ProfileMerge::getParamWithDMXChannel(const Text& channel) const {
    const auto found = paramsByChannel_.find(channel.intValue());
    return found == paramsByChannel_.end() ? nullptr : found->second;
}

std::shared_ptr<ZoKemEncoder> ProfileMerge::getEncoderWithValueID(const Text& valueID) const {
    if (!valueID.present()) return nullptr;
    const auto found = encodersByValueID_.find(valueID.str());
    return found == encodersByValueID_.end() ? nullptr : found->second;
}

std::shared_ptr<ZoKemMacroValue> ProfileMerge::getMacroValueWithID(const Text& elementID) const {
    return macroValueWithID(*profile_, elementID);
}
