/*
 * Builds and writes the root `profile` element. init fills in default format, coherance and
 * manufacturer texts and creates the six child parts with the profile as their parent. Name,
 * option and short name changes are registered for undo. Type and tags are checked as exact
 * members of fixed lists. toXML writes the XML declaration, the profile's attributes and a
 * profile_editor marker taken from the basic-profile flag, then each child part one level deeper.
 */
#include "model/ZoKemProfile.h"

#include <algorithm>

#include "model/XmlWriter.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemRepresentation.h"

using platform::Text;

std::shared_ptr<ZoKemProfile> ZoKemProfile::create() {
    // A null parent makes this object the root of the model.
    return ZoKemElementObject::create<ZoKemProfile>(nullptr);
}

ZoKemProfile::~ZoKemProfile() = default;

void ZoKemProfile::init() {
    format_ = Text("0.7");
    coherance_ = Text("0.7");
    manufacturer_ = Text("Basic Profile");
    // representations must exist before mappings: the mapping's constructor creates the
    // intensity parameter together with its encoder inside the representations.
    representations_ = ZoKemElementObject::create<ZoKemRepresentation>(this);
    chronicle_ = ZoKemElementObject::create<ZoKemChronicle>(this);
    patch_ = ZoKemElementObject::create<ZoKemPatch>(this);
    mappings_ = ZoKemElementObject::create<ZoKemMapping>(this);
    control_macros_ = ZoKemElementObject::create<ZoKemControlMacros>(this);
    info_3d_ = ZoKemElementObject::create<ZoKemInfo3D>(this);
    // New profiles start as non-basic. The loader sets the flag from the profile_editor element's
    // profile_type.
    isBasicProfile_ = false;
}

void ZoKemProfile::setName(Text value) {
    // When the incoming text is the very object already held, nothing is registered or stored, so
    // no empty undo step appears.
    if (value.sameObject(name_)) return;
    // The current value is handed to the undo record before it is replaced.
    registerUndoSetter(&ZoKemProfile::setName, name_, "Change Name");
    name_ = std::move(value);
}

void ZoKemProfile::setOption(Text value) {
    if (value.sameObject(option_)) return;
    registerUndoSetter(&ZoKemProfile::setOption, option_, "Change Option");
    option_ = std::move(value);
}

void ZoKemProfile::setShort_name(Text value) {
    if (value.sameObject(short_name_)) return;
    registerUndoSetter(&ZoKemProfile::setShort_name, short_name_, "Change Short Name");
    short_name_ = std::move(value);
}

void ZoKemProfile::setIsBasicProfile(bool basic) {
    isBasicProfile_ = basic;
    // Setting the flag to true leaves the 3D information alone. The null test covers a call made
    // before init has created info_3d_.
    if (!basic && info_3d_) info_3d_->setListIndex(platform::Number::make(-1));
}

const std::vector<std::string>& ZoKemProfile::fixtureTypes() {
    static const std::vector<std::string> types = {"moving_head", "moving_mirror", "conventional", "scroller",
                                                   "no_focus"};
    return types;
}

const std::vector<std::string>& ZoKemProfile::tagValues() {
    static const std::vector<std::string> tags = {"led",    "wash",       "spot",  "color_mix", "media_server",
                                                  "strobe", "effect",     "laser", "atmosphere", "pyro",
                                                  "framing", "arc",       "tungsten"};
    return tags;
}

static bool isMember(const std::vector<std::string>& set, const Text& value) {
    // An absent value is never a member. The match is whole and case-sensitive, so "LED" and "led
    // wash" both fail for tags.
    return value.present() && std::find(set.begin(), set.end(), value.str()) != set.end();
}

bool ZoKemProfile::validateType(const Text& value) const { return isMember(fixtureTypes(), value); }
bool ZoKemProfile::validateTags(const Text& value) const { return isMember(tagValues(), value); }

std::string ZoKemProfile::toXML(int depth) const {
    const std::string indent = xmlIndent(depth);
    std::string out;
    // The indent is applied to the declaration line; the opening profile tag that follows starts
    // with no indent.
    out += indent + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<profile";
    out += xmlAttribute("format", format_);
    out += xmlAttribute("type", type_);
    out += xmlAttribute("name", name_);
    out += xmlAttribute("short_name", short_name_);
    out += xmlAttribute("manufacturer", manufacturer_);
    // Unlike the five attributes above, option and tags go through xmlOptionalAttribute.
    out += xmlOptionalAttribute("option", option_);
    out += xmlOptionalAttribute("tags", tags_);
    out += ">\n";
    // The marker sits one tab deeper than the profile's indent. The loader reads its profile_type
    // back to restore isBasicProfile.
    out += "\t" + indent + "<profile_editor profile_type=\"" +
           (isBasicProfile_ ? "Basic Profile" : "User Edited Sanctioned Profile") + "\"/>\n";
    // The children are written in this order, which differs from the order init creates them in.
    out += chronicle_->toXML(depth + 1);
    out += patch_->toXML(depth + 1);
    out += mappings_->toXML(depth + 1);
    out += control_macros_->toXML(depth + 1);
    out += representations_->toXML(depth + 1);
    out += info_3d_->toXML(depth + 1);
    out += indent + "</profile>\n";
    return out;
}
