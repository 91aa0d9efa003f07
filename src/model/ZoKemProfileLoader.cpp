#include "model/ZoKemProfileLoader.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "model/ZoKem3DBeam.h"
#include "model/ZoKem3DDraw.h"
#include "model/ZoKem3DFocus.h"
#include "model/ZoKemButton.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemComment.h"
#include "model/ZoKemCommon.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemDelay.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemEncoderDefault.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemOptions.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemRepresentation.h"
#include "model/ZoKemSettings.h"
#include "model/ZoKemShortcut.h"
#include "model/ZoKemStep.h"

using platform::Text;

namespace {

struct ElementRule {
    std::vector<std::string> path;      // exact ancestor path, outermost first
    std::set<std::string> attributes;   // attributes read
};

// The elements the loader accepts, with their ancestor paths and the attributes it reads.
const std::map<std::string, ElementRule>& supportedElements() {
    static const std::map<std::string, ElementRule> table = {
        {"profile", {{}, {"name", "short_name", "manufacturer", "option", "format", "type", "tags", "coherance"}}},
        // legacy_name is read as well as written, so that a load and save keeps it.
        {"chronicle", {{"profile"}, {"mod_date", "status", "legacy_name"}}},
        {"edit", {{"profile", "chronicle"}, {"dts", "person"}}},
        {"patch", {{"profile"}, {"icon"}}},
        {"options", {{"profile", "patch"}, {}}},
        {"preheat", {{"profile", "patch", "options"}, {}}},
        {"multi_address_control", {{"profile", "patch", "options"}, {}}},
        {"multi_address_intensity", {{"profile", "patch", "options"}, {}}},
        {"settings", {{"profile", "patch"}, {}}},
        {"color_as_intensity", {{"profile", "patch", "settings"}, {}}},
        {"separate_intensity", {{"profile", "patch", "settings"}, {}}},
        {"notation", {{"profile", "patch"}, {}}},
        {"comment", {{"profile", "patch", "notation"}, {}}},
        {"mappings", {{"profile"}, {"number_of_dmx_channels"}}},
        {"reference", {{"profile", "mappings"}, {"short_label", "dmx_channel"}}},
        {"param", {{"profile", "mappings"}, {"param_name", "short_label", "dmx_channel", "home_value", "bits"}}},
        {"profile_editor", {{"profile", "mappings", "param"}, {"intensity_mode", "control_mode"}}},
        {"linear_range", {{"profile", "mappings", "param"}, {"id"}}},
        {"slotted_range", {{"profile", "mappings", "param"}, {"id"}}},
        {"shortcut", {{"profile", "mappings", "param", "linear_range"}, {"select", "label", "id"}}},
        {"control_macros", {{"profile"}, {}}},
        {"macro_value", {{"profile", "control_macros"}, {"id", "label", "position"}}},
        {"step", {{"profile", "control_macros", "macro_value"}, {"param_name", "value"}}},
        {"delay", {{"profile", "control_macros", "macro_value"}, {"seconds"}}},
        {"representations", {{"profile"}, {}}},
        {"encoder", {{"profile", "representations"}, {"value_id", "sensitivity", "name"}}},
        {"reverse", {{"profile", "representations", "encoder"}, {}}},
        {"invert_sensitivity", {{"profile", "representations", "encoder"}, {}}},
        {"wrap", {{"profile", "representations", "encoder"}, {}}},
        {"default", {{"profile", "representations", "encoder"}, {"value_id", "button"}}},
        {"button", {{"profile", "representations"}, {"value_id", "name"}}},
        {"info_3d", {{"profile"}, {"model_3d_hook", "model_3d_yoke", "model_3d_head", "model_3d_whole"}}},
        {"focus", {{"profile", "info_3d"}, {"travel_pan", "travel_tilt", "orthogonal_value_pan", "orthogonal_value_tilt"}}},
        {"beam", {{"profile", "info_3d"}, {"angle_range", "zoom_ratio"}}},
        {"draw", {{"profile", "info_3d"}, {"max_length", "offset"}}},
    };
    return table;
}

bool isBooleanElement(const std::string& name) {
    static const std::set<std::string> flags = {"color_as_intensity",      "separate_intensity", "preheat",
                                                "multi_address_control",   "multi_address_intensity",
                                                "reverse",                 "invert_sensitivity", "wrap"};
    return flags.count(name) != 0;
}

bool isMacroElement(const std::string& name) {
    return name == "macro_value" || name == "step" || name == "delay";
}

bool isSkippedInTemplateMode(const std::string& name) {
    return name == "linear_range" || name == "slotted_range" || name == "shortcut";
}

bool hasIDAttribute(const std::string& name) {
    return name == "linear_range" || name == "slotted_range" || name == "incremental_range" ||
           name == "incrimental_range";
}

const std::string* attribute(const platform::XmlEventHandler::Attributes& attributes, const char* key) {
    for (const auto& [k, v] : attributes)
        if (k == key) return &v;
    return nullptr;
}

// The stored form of an attribute value: the text "(null)" stands for an absent value.
Text storedValue(const std::string& raw) {
    if (raw == "(null)") return Text();
    return Text(raw);
}

void setFlag(ZoKemElementObject* object, const std::string& flag) {
    if (auto* o = dynamic_cast<ZoKemOptions*>(object)) {
        if (flag == "preheat") o->setPreheat(true);
        else if (flag == "multi_address_control") o->setMulti_address_control(true);
        else if (flag == "multi_address_intensity") o->setMulti_address_intensity(true);
    } else if (auto* s = dynamic_cast<ZoKemSettings*>(object)) {
        if (flag == "color_as_intensity") s->setColor_as_intensity(true);
        else if (flag == "separate_intensity") s->setSeparate_intensity(true);
    } else if (auto* e = dynamic_cast<ZoKemEncoder*>(object)) {
        if (flag == "reverse") e->setReverse(true);
        else if (flag == "invert_sensitivity") e->setInvert_sensitivity(true);
        else if (flag == "wrap") e->setWrap(true);
    }
}

// Stores one attribute value in the property of the same name (`elementID` for "id").
void setValueForKey(ZoKemElementObject* object, const std::string& key, Text v) {
    if (auto* p = dynamic_cast<ZoKemProfile*>(object)) {
        if (key == "name") p->setName(v);
        else if (key == "short_name") p->setShort_name(v);
        else if (key == "manufacturer") p->setManufacturer(v);
        else if (key == "option") p->setOption(v);
        else if (key == "format") p->setFormat(v);
        else if (key == "type") p->setType(v);
        else if (key == "tags") p->setTags(v);
        else if (key == "coherance") p->setCoherance(v);
    } else if (auto* c = dynamic_cast<ZoKemChronicle*>(object)) {
        if (key == "mod_date") c->setMod_date(v);
        else if (key == "status") c->setStatus(v);
        else if (key == "legacy_name") c->setLegacy_name(v);
    } else if (auto* e = dynamic_cast<ZoKemEdit*>(object)) {
        if (key == "dts") e->setDts(v);
        else if (key == "person") e->setPerson(v);
    } else if (auto* pa = dynamic_cast<ZoKemPatch*>(object)) {
        if (key == "icon") pa->setIcon(v);
    } else if (auto* m = dynamic_cast<ZoKemMapping*>(object)) {
        if (key == "number_of_dmx_channels") m->setNumber_of_dmx_channels(v);
    } else if (auto* ip = dynamic_cast<ZoKemIntensityParam*>(object); ip && (key == "intensity_mode" || key == "control_mode")) {
        if (key == "intensity_mode") ip->setIntensity_mode(v);
        else ip->setControl_mode(v);
    } else if (auto* pr = dynamic_cast<ZoKemParam*>(object)) {
        if (key == "param_name") pr->setParam_name(v);
        else if (key == "short_label") pr->setShort_label(v);
        else if (key == "dmx_channel") pr->setDmx_channel(v);
        else if (key == "home_value") pr->setHome_value(v);
        else if (key == "bits") pr->setBits(v);
    } else if (auto* lr = dynamic_cast<ZoKemLinearRange*>(object)) {
        if (key == "id") lr->setElementID(v);
    } else if (auto* sc = dynamic_cast<ZoKemShortcut*>(object)) {
        if (key == "select") sc->setSelect(v);
        else if (key == "label") sc->setLabel(v);
        else if (key == "id") sc->setElementID(v);
    } else if (auto* en = dynamic_cast<ZoKemEncoder*>(object)) {
        if (key == "value_id") en->setValue_id(v);
        else if (key == "sensitivity") en->setSensitivity(v);
        else if (key == "name") en->setName(v);
    } else if (auto* d = dynamic_cast<ZoKemEncoderDefault*>(object)) {
        if (key == "value_id") d->setValue_id(v);
        else if (key == "button") d->setButton(v);
    } else if (auto* b = dynamic_cast<ZoKemButton*>(object)) {
        if (key == "value_id") b->setValue_id(v);
        else if (key == "name") b->setName(v);
    } else if (auto* mv = dynamic_cast<ZoKemMacroValue*>(object)) {
        if (key == "id") mv->setElementID(v);
        else if (key == "label") mv->setLabel(v);
        else if (key == "position") mv->setPosition(v);
    } else if (auto* st = dynamic_cast<ZoKemStep*>(object)) {
        if (key == "param_name") st->setParam_name(v);
        else if (key == "value") st->setValue(v);
    } else if (auto* de = dynamic_cast<ZoKemDelay*>(object)) {
        if (key == "seconds") de->setSeconds(v);
    } else if (auto* i3 = dynamic_cast<ZoKemInfo3D*>(object)) {
        if (key == "model_3d_hook") i3->setModel_3d_hook(v);
        else if (key == "model_3d_yoke") i3->setModel_3d_yoke(v);
        else if (key == "model_3d_head") i3->setModel_3d_head(v);
        else if (key == "model_3d_whole") i3->setModel_3d_whole(v);
    } else if (auto* fo = dynamic_cast<ZoKem3DFocus*>(object)) {
        if (key == "travel_pan") fo->setTravel_pan(v);
        else if (key == "travel_tilt") fo->setTravel_tilt(v);
        else if (key == "orthogonal_value_pan") fo->setOrthogonal_value_pan(v);
        else if (key == "orthogonal_value_tilt") fo->setOrthogonal_value_tilt(v);
    } else if (auto* be = dynamic_cast<ZoKem3DBeam*>(object)) {
        if (key == "angle_range") be->setAngle_range(v);
        else if (key == "zoom_ratio") be->setZoom_ratio(v);
    } else if (auto* dr = dynamic_cast<ZoKem3DDraw*>(object)) {
        if (key == "max_length") dr->setMax_length(v);
        else if (key == "offset") dr->setOffset(v);
    }
}

// The existing child object that an element of the given name stands for.
std::shared_ptr<ZoKemElementObject> childNamed(ZoKemElementObject* parent, const std::string& name) {
    if (auto* p = dynamic_cast<ZoKemProfile*>(parent)) {
        if (name == "chronicle") return p->chronicle();
        if (name == "patch") return p->patch();
        if (name == "mappings") return p->mappings();
        if (name == "control_macros") return p->control_macros();
        if (name == "representations") return p->representations();
        if (name == "info_3d") return p->info_3d();
    } else if (auto* pa = dynamic_cast<ZoKemPatch*>(parent)) {
        if (name == "options") return pa->options();
        if (name == "settings") return pa->settings();
        if (name == "notation") return pa->notation();
    } else if (auto* n = dynamic_cast<ZoKemNotation*>(parent)) {
        if (name == "comment") return n->comment();
    } else if (auto* pr = dynamic_cast<ZoKemParam*>(parent)) {
        if (name == "linear_range") return pr->linear_range();
        if (name == "slotted_range") return pr->slotted_range();
    } else if (auto* i3 = dynamic_cast<ZoKemInfo3D*>(parent)) {
        if (name == "focus") return i3->focus();
        if (name == "beam") return i3->beam();
        if (name == "draw") return i3->draw();
    }
    return nullptr;
}

// A new list entry for the element, appended to its parent's list; null when the parent is not
// of the kind that holds such a list.
std::shared_ptr<ZoKemElementObject> newListEntry(ZoKemElementObject* parent, const std::string& name) {
    if (name == "edit") {
        if (auto* c = dynamic_cast<ZoKemChronicle*>(parent)) {
            auto e = ZoKemElementObject::create<ZoKemEdit>(c);
            c->insertObjectInEditsAtIndex(e, c->countOfEdits());
            return e;
        }
    } else if (name == "param" || name == "reference") {
        if (auto* m = dynamic_cast<ZoKemMapping*>(parent)) {
            auto p = ZoKemElementObject::create<ZoKemParam>(m);
            if (name == "reference") p->setIsParam(false);
            m->insertObjectInParamsAtIndex(p, m->countOfParams());
            return p;
        }
    } else if (name == "shortcut") {
        if (auto* r = dynamic_cast<ZoKemLinearRange*>(parent)) {
            auto s = ZoKemElementObject::create<ZoKemShortcut>(r);
            r->insertObjectInShortcutsAtIndex(s, r->countOfShortcuts());
            return s;
        }
    } else if (name == "encoder") {
        if (auto* r = dynamic_cast<ZoKemRepresentation*>(parent)) {
            auto e = ZoKemElementObject::create<ZoKemEncoder>(r);
            r->insertObjectInEncodersAtIndex(e, r->countOfEncoders());
            return e;
        }
    } else if (name == "button") {
        if (auto* r = dynamic_cast<ZoKemRepresentation*>(parent)) {
            auto b = ZoKemElementObject::create<ZoKemButton>(r);
            r->insertObjectInButtonsAtIndex(b, r->countOfButtons());
            return b;
        }
    } else if (name == "default") {
        if (auto* e = dynamic_cast<ZoKemEncoder*>(parent)) {
            auto d = ZoKemElementObject::create<ZoKemEncoderDefault>(e);
            e->insertObjectInDefaultsAtIndex(d, e->countOfDefaults());
            return d;
        }
    }
    return nullptr;
}

bool isListEntry(const std::string& name) {
    return name == "edit" || name == "param" || name == "reference" || name == "shortcut" || name == "encoder" ||
           name == "button" || name == "default";
}

// Whether the loader read a range with this identifier for the parameter.
bool carriesID(const ZoKemParam& param, const Text& id) {
    return id.present() && param.elementIDs().count(id.str()) != 0;
}

Text trimmed(const std::string& text) {
    const char* blanks = " \t\n\r\v\f";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return Text("");
    std::size_t last = text.find_last_not_of(blanks);
    return Text(text.substr(first, last - first + 1));
}

} // namespace

ZoKemProfileLoader::ZoKemProfileLoader(std::string_view data, bool newFromTemplateMode)
    : data_(data), newFromTemplateMode_(newFromTemplateMode), profile_(ZoKemProfile::create()) {}

ZoKemProfileLoader::~ZoKemProfileLoader() = default;

std::unique_ptr<ZoKemProfileLoader> ZoKemProfileLoader::initWithURL(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    bool readable = static_cast<bool>(in);
    if (readable) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    auto loader = std::make_unique<ZoKemProfileLoader>(bytes, false);
    if (!readable) loader->result_.error = "cannot read " + path;
    return loader;
}

std::shared_ptr<ZoKemProfile> ZoKemProfileLoader::loadProfile() {
    if (loaded_) return profile_;
    loaded_ = true;
    std::string unreadable = result_.error;
    platform::XmlEventParser parser(*this);
    result_ = parser.parse(data_);
    if (!unreadable.empty()) result_.error = unreadable;
    // The links are made only for a document that was read to its end.
    if (result_.ok) documentEnded();
    stack_.clear();
    pushed_.clear();
    return profile_;
}

std::shared_ptr<ZoKemProfile> ZoKemProfileLoader::profileWithData(std::string_view data) {
    ZoKemProfileLoader loader(data, false);
    return loader.loadProfile();
}

std::shared_ptr<ZoKemProfile> ZoKemProfileLoader::profileWithURL(const std::string& path) {
    return initWithURL(path)->loadProfile();
}

bool ZoKemProfileLoader::pathMatches(const std::string& name) const {
    auto rule = supportedElements().find(name);
    if (rule == supportedElements().end()) return false;
    const auto& path = rule->second.path;
    if (path.size() != stack_.size()) return false;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] != stack_[i].name) return false;
    return true;
}

void ZoKemProfileLoader::startElement(const std::string& name, const Attributes& attributes) {
    if (newFromTemplateMode_ && isSkippedInTemplateMode(name)) {
        pushed_.push_back(false);
        return;
    }
    if (isMacroElement(name)) {
        std::size_t before = stack_.size();
        processMacro(name, attributes);
        pushed_.push_back(stack_.size() > before);
        return;
    }
    if (name == "profile_editor") {
        if (const std::string* type = attribute(attributes, "profile_type")) {
            if (*type == "Basic Profile") profile_->setIsBasicProfile(true);
            else if (*type == "User Edited Sanctioned Profile") profile_->setIsBasicProfile(false);
        }
    }
    if (!pathMatches(name)) {
        pushed_.push_back(false);
        return;
    }
    pushed_.push_back(true);
    if (isBooleanElement(name)) {
        if (!stack_.empty()) setFlag(stack_.back().object.get(), name);
        stack_.push_back(Open{name, nullptr});
        return;
    }
    auto object = objectFor(name, attributes);
    stack_.push_back(Open{name, object});
    processCurrentElement(object.get(), name, attributes);
}

std::shared_ptr<ZoKemElementObject> ZoKemProfileLoader::objectFor(const std::string& name, const Attributes& attributes) {
    if (stack_.empty()) return profile_;
    ZoKemElementObject* parent = stack_.back().object.get();
    if (!parent) return nullptr;
    if (isListEntry(name)) {
        if (name == "param") {
            const std::string* paramName = attribute(attributes, "param_name");
            if (paramName && *paramName == "Intensity") {
                if (auto* m = dynamic_cast<ZoKemMapping*>(parent)) return m->intensityParam();
                return nullptr;
            }
        }
        return newListEntry(parent, name);
    }
    if (name == "profile_editor") return stack_.back().object;
    return childNamed(parent, name);
}

void ZoKemProfileLoader::processMacro(const std::string& name, const Attributes& attributes) {
    std::shared_ptr<ZoKemElementObject> object;
    if (name == "macro_value") {
        auto macro = ZoKemElementObject::create<ZoKemMacroValue>(profile_->control_macros().get());
        const std::string* key = attribute(attributes, "id");
        if (!key) key = attribute(attributes, "label");
        // A macro value with neither an id nor a label cannot be named by any button: it is
        // read (so its steps have a home) but never kept.
        if (key) macroObjects_[*key] = macro;
        object = macro;
    } else {
        auto* macro = stack_.empty() ? nullptr : dynamic_cast<ZoKemMacroValue*>(stack_.back().object.get());
        if (!macro) return;  // a step or delay outside a macro value has no place in the model
        std::shared_ptr<ZoKemMacroObject> entry;
        if (name == "step") entry = ZoKemElementObject::create<ZoKemStep>(macro);
        else entry = ZoKemElementObject::create<ZoKemDelay>(macro);
        macro->insertObjectInMacroObjectsAtIndex(entry, macro->countOfMacroObjects());
        object = entry;
    }
    stack_.push_back(Open{name, object});
    processCurrentElement(object.get(), name, attributes);
}

void ZoKemProfileLoader::processCurrentElement(ZoKemElementObject* object, const std::string& name,
                                               const Attributes& attributes) {
    if (!object) return;
    if (name == "encoder" && attribute(attributes, "sensitivity")) {
        if (auto* e = dynamic_cast<ZoKemEncoder*>(object)) e->setInvert_sensitivity(false);
    }
    const auto& rule = supportedElements().at(name);
    const bool isParamElement = name == "param";
    const bool hasShortLabel = attribute(attributes, "short_label") != nullptr;
    const bool hasLabel = attribute(attributes, "label") != nullptr;
    for (const auto& [key, raw] : attributes) {
        Text value = storedValue(raw);
        if (hasIDAttribute(name) && key == "id") {
            if (auto* owner = dynamic_cast<ZoKemParam*>(object->parent())) owner->addElementIDsObject(Text(raw));
        }
        if (rule.attributes.count(key)) {
            if (isParamElement && key == "param_name" && !hasLabel && !hasShortLabel) {
                if (auto* p = dynamic_cast<ZoKemParam*>(object))
                    p->setShort_label(ZoKemCommon::shortLabelForParamName(value));
            }
            setValueForKey(object, key, value);
        } else if (isParamElement && !hasShortLabel && key == "label") {
            if (auto* p = dynamic_cast<ZoKemParam*>(object)) p->setShort_label(value);
        }
    }
}

void ZoKemProfileLoader::endElement(const std::string&) {
    if (pushed_.empty()) return;
    bool didPush = pushed_.back();
    pushed_.pop_back();
    if (didPush && !stack_.empty()) stack_.pop_back();
}

void ZoKemProfileLoader::characters(const std::string& text) {
    if (stack_.empty()) return;
    Text t = trimmed(text);
    if (t.empty()) return;
    ZoKemElementObject* top = stack_.back().object.get();
    if (auto* c = dynamic_cast<ZoKemComment*>(top)) c->setComment(t);
    else if (auto* e = dynamic_cast<ZoKemEdit*>(top)) e->setEditText(t);
}

void ZoKemProfileLoader::documentEnded() {
    ZoKemMapping& mapping = *profile_->mappings();
    ZoKemRepresentation& representation = *profile_->representations();
    ZoKemControlMacros& macros = *profile_->control_macros();

    std::vector<std::shared_ptr<ZoKemParam>> withIntensity(mapping.params().begin(), mapping.params().end());
    if (mapping.intensityParam()) withIntensity.push_back(mapping.intensityParam());

    // Buttons: shutter buttons find their shortcuts, macro buttons their macro values.
    for (const auto& button : representation.buttons()) {
        if (!button) continue;
        const Text& name = button->name();
        bool open = name == "shutter_open";
        bool closed = name == "shutter_closed";
        if (open || closed) {
            for (const auto& param : withIntensity) {
                if (!param || !param->linear_range()) continue;
                for (const auto& shortcut : param->linear_range()->shortcuts()) {
                    if (!shortcut || !shortcut->elementID().isEqualTo(button->value_id())) continue;
                    if (open) mapping.setShutterOpenShortcut(shortcut);
                    else mapping.setShutterClosedShortcut(shortcut);
                    param->setIsShutterParam(true);
                }
            }
        }
        auto macro = [&]() -> std::shared_ptr<ZoKemMacroValue> {
            if (button->value_id().isNull()) return nullptr;
            auto it = macroObjects_.find(button->value_id().str());
            return it == macroObjects_.end() ? nullptr : it->second;
        };
        if (name == "reset") macros.setResetMacro(macro());
        else if (name == "lamp_strike") macros.setStrikeMacro(macro());
        else if (name == "lamp_douse") macros.setDouseMacro(macro());
    }

    // Encoders: each goes to the first parameter that carries its identifier.
    for (const auto& encoder : representation.encoders()) {
        if (!encoder || encoder->value_id().isNull()) continue;
        for (const auto& param : mapping.params()) {
            if (!param || !carriesID(*param, encoder->value_id())) continue;
            if (!param->encoder()) param->setEncoder(encoder);
            if (param->is16Bit() && encoder->sensitivity().intValue() == 1)
                encoder->setSensitivity(Text(param->param_name() == "Pan" ? "55" : "71"));
            break;
        }
    }

    if (newFromTemplateMode_) {
        for (const auto& param : std::vector<std::shared_ptr<ZoKemParam>>(mapping.params())) {
            if (!param) continue;
            param->createReferencedEncoder();
            param->createShortcutAndDefaultWithLabel(Text("top"));
            param->createShortcutAndDefaultWithLabel(Text("bottom"));
        }
    }

    // 16-bit parameters never invert their encoder's sensitivity.
    for (const auto& param : mapping.params()) {
        if (!param || !param->is16Bit()) continue;
        for (const auto& encoder : representation.encoders()) {
            if (encoder && carriesID(*param, encoder->value_id()) && encoder->invert_sensitivity())
                encoder->setInvert_sensitivity(false);
        }
    }
}
