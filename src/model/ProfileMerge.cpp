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
    markerAt_ = std::string::npos;
    pendingEmpty_ = replaced_ = profileAt_ = 0;
    replacedKeepsText_ = keepInputComment_ = editsWritten_ = profileFound_ = failed_ = false;
    rootName_.clear();

    if (!profile_) {
        error_ = "There is no profile to merge";
        return false;
    }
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
    open_.push_back(OpenElement{name, Close::Nothing, !readAs.empty()});
    if (replaced_) return;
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
        if (Handler handler = profileAt_ && open_.back().read ? handlerFor(name) : nullptr) (this->*handler)(attributes);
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
    } else if (element.close == Close::CommentEnd) {
        // Straight after the note's text; on a line of its own when children came after it.
        if (!mergedProfile_.empty() && mergedProfile_.back() == '\n') write(tabs());
        write("</comment>\n");
    }
    if (oldEditorKept && markerAt_ != std::string::npos) {
        // The old profile_editor was kept with the merge's profile type: it takes the place of
        // the one written with the profile's start tag, so the profile keeps one.
        mergedProfile_.erase(markerAt_, markerLength_);
        markerAt_ = std::string::npos;
    }
    if (replaced_ == index + 1) replaced_ = 0;
    if (profileAt_ == index + 1) profileAt_ = 0;
    if (element.read && element.name == "comment") keepInputComment_ = false;
    if (element.read) readPath_.pop_back();
    open_.pop_back();
}

void ProfileMerge::characters(const std::string& text) {
    if (failed_ || open_.empty()) return;
    guarded([&] { writeText(text); });
}

void ProfileMerge::writeText(const std::string& text) {
    if (replaced_ && !replacedKeepsText_) return;
    const std::string_view t = platform::trimXmlWhitespace(text);
    if (t.empty()) return;
    if (profileAt_ && open_.back().read && open_.back().name == "comment") {
        // The note's text comes from the model; the input's own text only where the model has
        // none.
        if (keepInputComment_ && !replaced_) write(platform::xmlEscapeText(t));
        return;
    }
    // Text stands one level deeper than its element. Text kept from inside a replaced element
    // lands in that element's parent, and is indented as the parent's text.
    const std::size_t level = replaced_ ? replaced_ - 1 : open_.size();
    write(std::string(level, '\t') + platform::xmlEscapeText(t) + "\n");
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
        replaceContent(true);
        return;
    }
    write(std::string_view(line).substr(0, line.size() - end.size()));
    open_.back().close = Close::EmptyPending;
    pendingEmpty_ = open_.size();
}

void ProfileMerge::replaceContent(bool keepText) {
    open_.back().close = Close::Nothing;
    replaced_ = open_.size();
    replacedKeepsText_ = keepText;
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

void ProfileMerge::editXMLElement(const Attributes&) {
    // The first edit element of the input stands for all the model's edit records (the model
    // holds those of the input and the new ones); every input edit is left out.
    if (!editsWritten_) {
        editsWritten_ = true;
        if (const ZoKemChronicle* chronicle = profile_->chronicle().get()) {
            std::string records;
            for (const auto& edit : chronicle->edits())
                if (edit) records += edit->toXML(static_cast<int>(depth()));
            if (!records.empty()) write(records);
        }
    }
    replaceContent(false);
}

void ProfileMerge::commentXMLElement(const Attributes& attributes) {
    const ZoKemPatch* patch = profile_->patch().get();
    const ZoKemNotation* notation = patch ? patch->notation().get() : nullptr;
    const ZoKemComment* comment = notation ? notation->comment().get() : nullptr;
    const Text note = comment ? comment->comment() : Text();
    std::string text = tabs() + "<comment" + copiedAttributes(attributes) + ">";
    if (note.present()) text += platform::xmlEscapeText(note.view());
    write(text);
    keepInputComment_ = note.isNull();
    open_.back().close = Close::CommentEnd;
}

void ProfileMerge::referenceXMLElement(const Attributes& attributes) {
    const std::string* channel = platform::findAttribute(attributes, "dmx_channel");
    const std::shared_ptr<ZoKemParam> entry = channel ? getParamWithDMXChannel(Text(*channel)) : nullptr;
    std::string text;
    for (const auto& [key, value] : attributes) {
        if (key == "short_label" && entry) text += attribute(key, modelOrInput(entry->short_label(), value));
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
        // input's own value), then the input's other attributes in their order.
        const std::string* label = platform::findAttribute(attributes, "short_label");
        const std::string* home = platform::findAttribute(attributes, "home_value");
        if (entry->short_label().present()) text += attribute("short_label", entry->short_label().view());
        else if (label) text += attribute("short_label", *label);
        if (entry->home_value().present()) text += attribute("home_value", entry->home_value().view());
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
    const std::string xml = macro->toXML(static_cast<int>(depth()));
    if (!xml.empty()) write(xml);
    replaceContent(true);
}

void ProfileMerge::encoderXMLElement(const Attributes& attributes) {
    const std::string* valueID = platform::findAttribute(attributes, "value_id");
    const std::shared_ptr<ZoKemEncoder> encoder = valueID ? getEncoderWithValueID(Text(*valueID)) : nullptr;
    if (encoder) {
        const std::string xml = encoder->toXML(static_cast<int>(depth()));
        if (!xml.empty()) write(xml);
    }
    replaceContent(true);
}

void ProfileMerge::focusXMLElement(const Attributes& attributes) {
    const ZoKemInfo3D* info = profile_->info_3d().get();
    info3DElement(info ? info->focus().get() : nullptr, attributes);
}

void ProfileMerge::beamXMLElement(const Attributes& attributes) {
    const ZoKemInfo3D* info = profile_->info_3d().get();
    info3DElement(info ? info->beam().get() : nullptr, attributes);
}

void ProfileMerge::drawXMLElement(const Attributes& attributes) {
    const ZoKemInfo3D* info = profile_->info_3d().get();
    info3DElement(info ? info->draw().get() : nullptr, attributes);
}

void ProfileMerge::info3DElement(const ZoKemElementObject* element, const Attributes& attributes) {
    // The model's element, in place of the input's attributes.
    if (element) writeEmptyElementLine(element->toXML(static_cast<int>(depth())));
    else copyStartTag(copiedAttributes(attributes));
}

void ProfileMerge::indexModel() {
    if (!profile_) return;
    if (const ZoKemMapping* mapping = profile_->mappings().get())
        for (const auto& p : mapping->params())
            if (const int channel = p ? p->dmx_channel().intValue() : 0; channel >= 1) paramsByChannel_.try_emplace(channel, p);
    if (const ZoKemRepresentation* representations = profile_->representations().get())
        for (const auto& e : representations->encoders())
            if (e && e->value_id().present()) encodersByValueID_.try_emplace(e->value_id().str(), e);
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
    const ZoKemControlMacros* macros = profile_->control_macros().get();
    if (!macros) return nullptr;
    for (const auto* m : {&macros->douseMacro(), &macros->strikeMacro(), &macros->resetMacro()})
        if (*m && (*m)->elementID().isEqualTo(elementID)) return *m;
    return nullptr;
}
