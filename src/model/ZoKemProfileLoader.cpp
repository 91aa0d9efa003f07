/*
 * Turns profile XML into a newly created ZoKemProfile. An event parser calls startElement,
 * characters and endElement on the loader. Each element name is looked up in a static table that
 * gives its exact ancestor path, the attributes it reads, its kind and a setter. A stack of open
 * elements pairs each name with the model object it fills, and a parallel flag list records which
 * start tags pushed, so end tags pop in step. Text is gathered only for comment and edit. Once a
 * parse succeeds, documentEnded links buttons to shortcuts and macros and encoders to parameters.
 * loadProfile runs once and then frees the scratch state.
 */
#include "model/ZoKemProfileLoader.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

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
#include "platform/ReadFile.h"

using platform::Text;

namespace {

// Stores one attribute value of an element into the object the element stands for. Each
// element's object is of a known class (the element table decides which object an element
// stands for), so the setter casts statically.
using Setter = void (*)(ZoKemElementObject* object, std::string_view key, const Text& value);

// No runtime check is made. It relies on the table's path, together with childNamed or
// newListEntry, having produced an object of class T.
template <class T>
T* as(ZoKemElementObject* object) {
    return static_cast<T*>(object);
}

// Keys not listed here are ignored. Profile keys only arrive here if the table rule lists them,
// since processCurrentElement calls the setter only after reads() passes.
void setProfile(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* p = as<ZoKemProfile>(o);
    if (k == "name") p->setName(v);
    else if (k == "short_name") p->setShort_name(v);
    else if (k == "manufacturer") p->setManufacturer(v);
    else if (k == "option") p->setOption(v);
    else if (k == "format") p->setFormat(v);
    else if (k == "type") p->setType(v);
    else if (k == "tags") p->setTags(v);
    else if (k == "coherance") p->setCoherance(v);
}
void setChronicle(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* c = as<ZoKemChronicle>(o);
    if (k == "mod_date") c->setMod_date(v);
    else if (k == "status") c->setStatus(v);
    else if (k == "legacy_name") c->setLegacy_name(v);
}
void setEdit(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* e = as<ZoKemEdit>(o);
    if (k == "dts") e->setDts(v);
    else if (k == "person") e->setPerson(v);
}
void setPatch(ZoKemElementObject* o, std::string_view k, const Text& v) {
    if (k == "icon") as<ZoKemPatch>(o)->setIcon(v);
}
void setMapping(ZoKemElementObject* o, std::string_view k, const Text& v) {
    if (k == "number_of_dmx_channels") as<ZoKemMapping>(o)->setNumber_of_dmx_channels(v);
}
// Shared by param and reference. A reference's rule lists only short_label and dmx_channel, so the
// other three branches run only for param.
void setParam(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* p = as<ZoKemParam>(o);
    if (k == "param_name") p->setParam_name(v);
    else if (k == "short_label") p->setShort_label(v);
    else if (k == "dmx_channel") p->setDmx_channel(v);
    else if (k == "home_value") p->setHome_value(v);
    else if (k == "bits") p->setBits(v);
}
// profile_editor inside a param reuses the param's own object (objectFor), so o is the parameter
// here. Any param other than the intensity one makes the cast null.
void setIntensityModes(ZoKemElementObject* o, std::string_view k, const Text& v) {
    // Only the intensity parameter carries modes; inside any other parameter they have no place.
    auto* p = dynamic_cast<ZoKemIntensityParam*>(o);
    if (!p) return;
    if (k == "intensity_mode") p->setIntensity_mode(v);
    else if (k == "control_mode") p->setControl_mode(v);
}
// Shared by linear_range and slotted_range. The same id is also added to the owning parameter in
// processCurrentElement.
void setRange(ZoKemElementObject* o, std::string_view k, const Text& v) {
    if (k == "id") as<ZoKemLinearRange>(o)->setElementID(v);
}
void setShortcut(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* s = as<ZoKemShortcut>(o);
    if (k == "select") s->setSelect(v);
    else if (k == "label") s->setLabel(v);
    else if (k == "id") s->setElementID(v);
}
void setMacroValue(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* m = as<ZoKemMacroValue>(o);
    if (k == "id") m->setElementID(v);
    else if (k == "label") m->setLabel(v);
    else if (k == "position") m->setPosition(v);
}
void setStep(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* s = as<ZoKemStep>(o);
    if (k == "param_name") s->setParam_name(v);
    else if (k == "value") s->setValue(v);
}
void setDelay(ZoKemElementObject* o, std::string_view k, const Text& v) {
    if (k == "seconds") as<ZoKemDelay>(o)->setSeconds(v);
}
void setEncoder(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* e = as<ZoKemEncoder>(o);
    if (k == "value_id") e->setValue_id(v);
    else if (k == "sensitivity") e->setSensitivity(v);
    else if (k == "name") e->setName(v);
}
void setDefault(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* d = as<ZoKemEncoderDefault>(o);
    if (k == "value_id") d->setValue_id(v);
    else if (k == "button") d->setButton(v);
}
void setButton(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* b = as<ZoKemButton>(o);
    if (k == "value_id") b->setValue_id(v);
    else if (k == "name") b->setName(v);
}
void setInfo3D(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* i = as<ZoKemInfo3D>(o);
    if (k == "model_3d_hook") i->setModel_3d_hook(v);
    else if (k == "model_3d_yoke") i->setModel_3d_yoke(v);
    else if (k == "model_3d_head") i->setModel_3d_head(v);
    else if (k == "model_3d_whole") i->setModel_3d_whole(v);
}
void setFocus(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* f = as<ZoKem3DFocus>(o);
    if (k == "travel_pan") f->setTravel_pan(v);
    else if (k == "travel_tilt") f->setTravel_tilt(v);
    else if (k == "orthogonal_value_pan") f->setOrthogonal_value_pan(v);
    else if (k == "orthogonal_value_tilt") f->setOrthogonal_value_tilt(v);
}
void setBeam(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* b = as<ZoKem3DBeam>(o);
    if (k == "angle_range") b->setAngle_range(v);
    else if (k == "zoom_ratio") b->setZoom_ratio(v);
}
void setDraw(ZoKemElementObject* o, std::string_view k, const Text& v) {
    auto* d = as<ZoKem3DDraw>(o);
    if (k == "max_length") d->setMax_length(v);
    else if (k == "offset") d->setOffset(v);
}

// Child fills an object that already exists. ListEntry appends a new object to its parent's list.
// Flag is an empty element that sets a boolean on its parent. Macro is placed by processMacro
// without a full path check.
enum class Kind { Child, ListEntry, Flag, Macro };

} // namespace

struct LoaderElementRule {
    std::vector<std::string_view> path;        // exact ancestor path, outermost first
    std::vector<std::string_view> attributes;  // attributes read
    Kind kind = Kind::Child;
    Setter setter = nullptr;
    // When true and the loader is in template mode, the element is skipped along with everything
    // inside it. For example, a shortcut's path needs linear_range on the stack, and a skipped
    // linear_range is never pushed.
    bool skippedInTemplateMode = false;
};

namespace {

using ElementRule = LoaderElementRule;

// Element names differ in their length and their first, middle and last letters; hashing those
// alone keeps the lookup of every start tag cheap.
struct ElementNameHash {
    // Example: "param" hashes to 5 ^ ('p' << 8) ^ ('r' << 16) ^ ('m' << 24). Names that agree in
    // length and in all three letters only share a bucket, which slows lookup but leaves it
    // correct.
    std::size_t operator()(std::string_view name) const {
        if (name.empty()) return 0;
        return name.size() ^ (static_cast<std::size_t>(static_cast<unsigned char>(name.front())) << 8) ^
               (static_cast<std::size_t>(static_cast<unsigned char>(name[name.size() / 2])) << 16) ^
               (static_cast<std::size_t>(static_cast<unsigned char>(name.back())) << 24);
    }
};
using ElementTable = std::unordered_map<std::string_view, ElementRule, ElementNameHash>;

// The elements the loader accepts, with their ancestor paths and the attributes it reads.
const ElementTable& supportedElements() {
    using K = Kind;
    // Built once on first use. Keys and paths view string literals, so every view taken from the
    // table stays valid for the life of the program.
    static const ElementTable table = {
        {"profile", {{}, {"name", "short_name", "manufacturer", "option", "format", "type", "tags", "coherance"}, K::Child, setProfile}},
        // legacy_name is read as well as written, so that a load and save keeps it.
        {"chronicle", {{"profile"}, {"mod_date", "status", "legacy_name"}, K::Child, setChronicle}},
        {"edit", {{"profile", "chronicle"}, {"dts", "person"}, K::ListEntry, setEdit}},
        {"patch", {{"profile"}, {"icon"}, K::Child, setPatch}},
        {"options", {{"profile", "patch"}, {}, K::Child, nullptr}},
        {"preheat", {{"profile", "patch", "options"}, {}, K::Flag, nullptr}},
        {"multi_address_control", {{"profile", "patch", "options"}, {}, K::Flag, nullptr}},
        {"multi_address_intensity", {{"profile", "patch", "options"}, {}, K::Flag, nullptr}},
        {"settings", {{"profile", "patch"}, {}, K::Child, nullptr}},
        {"color_as_intensity", {{"profile", "patch", "settings"}, {}, K::Flag, nullptr}},
        {"separate_intensity", {{"profile", "patch", "settings"}, {}, K::Flag, nullptr}},
        {"notation", {{"profile", "patch"}, {}, K::Child, nullptr}},
        {"comment", {{"profile", "patch", "notation"}, {}, K::Child, nullptr}},
        {"mappings", {{"profile"}, {"number_of_dmx_channels"}, K::Child, setMapping}},
        {"reference", {{"profile", "mappings"}, {"short_label", "dmx_channel"}, K::ListEntry, setParam}},
        {"param", {{"profile", "mappings"}, {"param_name", "short_label", "dmx_channel", "home_value", "bits"}, K::ListEntry, setParam}},
        {"profile_editor", {{"profile", "mappings", "param"}, {"intensity_mode", "control_mode"}, K::Child, setIntensityModes}},
        {"linear_range", {{"profile", "mappings", "param"}, {"id"}, K::Child, setRange, true}},
        {"slotted_range", {{"profile", "mappings", "param"}, {"id"}, K::Child, setRange, true}},
        {"shortcut", {{"profile", "mappings", "param", "linear_range"}, {"select", "label", "id"}, K::ListEntry, setShortcut, true}},
        {"control_macros", {{"profile"}, {}, K::Child, nullptr}},
        {"macro_value", {{"profile", "control_macros"}, {"id", "label", "position"}, K::Macro, setMacroValue}},
        {"step", {{"profile", "control_macros", "macro_value"}, {"param_name", "value"}, K::Macro, setStep}},
        {"delay", {{"profile", "control_macros", "macro_value"}, {"seconds"}, K::Macro, setDelay}},
        {"representations", {{"profile"}, {}, K::Child, nullptr}},
        {"encoder", {{"profile", "representations"}, {"value_id", "sensitivity", "name"}, K::ListEntry, setEncoder}},
        {"reverse", {{"profile", "representations", "encoder"}, {}, K::Flag, nullptr}},
        {"invert_sensitivity", {{"profile", "representations", "encoder"}, {}, K::Flag, nullptr}},
        {"wrap", {{"profile", "representations", "encoder"}, {}, K::Flag, nullptr}},
        {"default", {{"profile", "representations", "encoder"}, {"value_id", "button"}, K::ListEntry, setDefault}},
        {"button", {{"profile", "representations"}, {"value_id", "name"}, K::ListEntry, setButton}},
        {"info_3d", {{"profile"}, {"model_3d_hook", "model_3d_yoke", "model_3d_head", "model_3d_whole"}, K::Child, setInfo3D}},
        {"focus", {{"profile", "info_3d"}, {"travel_pan", "travel_tilt", "orthogonal_value_pan", "orthogonal_value_tilt"}, K::Child, setFocus}},
        {"beam", {{"profile", "info_3d"}, {"angle_range", "zoom_ratio"}, K::Child, setBeam}},
        {"draw", {{"profile", "info_3d"}, {"max_length", "offset"}, K::Child, setDraw}},
    };
    return table;
}

using RuleEntry = std::pair<const std::string_view, ElementRule>;

// The table's entry for the element (its key outlives every event), or null.
const RuleEntry* ruleFor(std::string_view name) {
    // Lookup is by exact, case-sensitive name.
    const auto& table = supportedElements();
    auto it = table.find(name);
    return it == table.end() ? nullptr : &*it;
}

// A linear scan over at most eight names, the profile's list being the longest.
bool reads(const ElementRule& rule, std::string_view key) {
    for (std::string_view a : rule.attributes)
        if (a == key) return true;
    return false;
}

// Whether the loader takes an element in (reads it, and tests its children against a path that
// ends in it) where the elements it has taken in so far are named nameAt(0) .. nameAt(depth - 1),
// outermost first: a macro value anywhere, a step or delay directly inside a macro value, and any
// other element of the table exactly at its ancestor path.
template <class NameAt>
bool takenIn(std::string_view name, const ElementRule& rule, std::size_t depth, NameAt nameAt) {
    // Example: a stack of [profile, control_macros, macro_value] takes in a step at depth 3
    // because nameAt(2) is "macro_value". A step inside a step is refused.
    if (rule.kind == Kind::Macro) return name == "macro_value" || (depth > 0 && nameAt(depth - 1) == "macro_value");
    if (rule.path.size() != depth) return false;
    // The names on the loader's own path are the table's; the compiler mostly keeps one copy of
    // equal literals, so the same address settles most comparisons without looking at the letters.
    for (std::size_t i = 0; i < depth; ++i) {
        const std::string_view a = rule.path[i], b = nameAt(i);
        // Lengths are compared first. Equal addresses skip the letter comparison, and unequal
        // addresses still fall back to comparing the text.
        if (a.size() != b.size() || (a.data() != b.data() && a != b)) return false;
    }
    return true;
}

// Elements whose "id" names a range of the enclosing parameter. The last two never reach the
// attribute step (they are not in the element table) but belong to the same family.
bool hasIDAttribute(std::string_view name) {
    return name == "linear_range" || name == "slotted_range" || name == "incremental_range" ||
           name == "incrimental_range";
}

// The elements whose text the model holds: the note's comment and an edit record.
bool takesText(std::string_view name) { return name == "comment" || name == "edit"; }

// Attribute values up to this length are shared between the elements that carry them.
constexpr std::size_t kSharedValueLength = 15;

// FNV-1a over the bytes of a short text.
std::size_t shortTextHash(std::string_view text) {
    // These are the standard 32-bit FNV offset basis and prime. The 32-bit result is widened to
    // size_t on return.
    std::uint32_t h = 2166136261u;
    for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Flags only ever set values to true, so a flag element that is absent leaves the model's default
// in place. A null parent object, or a parent/flag pair not listed here, changes nothing.
void setFlag(ZoKemElementObject* object, std::string_view parentName, std::string_view flag) {
    if (!object) return;
    if (parentName == "options") {
        auto* o = as<ZoKemOptions>(object);
        if (flag == "preheat") o->setPreheat(true);
        else if (flag == "multi_address_control") o->setMulti_address_control(true);
        else if (flag == "multi_address_intensity") o->setMulti_address_intensity(true);
    } else if (parentName == "settings") {
        auto* s = as<ZoKemSettings>(object);
        if (flag == "color_as_intensity") s->setColor_as_intensity(true);
        else if (flag == "separate_intensity") s->setSeparate_intensity(true);
    } else if (parentName == "encoder") {
        auto* e = as<ZoKemEncoder>(object);
        if (flag == "reverse") e->setReverse(true);
        else if (flag == "invert_sensitivity") e->setInvert_sensitivity(true);
        else if (flag == "wrap") e->setWrap(true);
    }
}

// The existing child object that an element of the given name stands for.
std::shared_ptr<ZoKemElementObject> childNamed(ZoKemElementObject* parent, std::string_view name) {
    // The parent's runtime class picks the branch. The answer is the part the parent already
    // created, so attributes land on that part. A null answer leaves the element pushed with no
    // object, and its subtree is read without effect.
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
std::shared_ptr<ZoKemElementObject> newListEntry(ZoKemElementObject* parent, std::string_view name) {
    // Each new entry is inserted at index count, so list order follows document order.
    if (name == "edit") {
        if (auto* c = dynamic_cast<ZoKemChronicle*>(parent)) {
            auto e = ZoKemElementObject::create<ZoKemEdit>(c);
            c->insertObjectInEditsAtIndex(e, c->countOfEdits());
            return e;
        }
    } else if (name == "param" || name == "reference") {
        if (auto* m = dynamic_cast<ZoKemMapping*>(parent)) {
            auto p = ZoKemElementObject::create<ZoKemParam>(m);
            // A reference is stored in the same params list as a param, marked as not a param.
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

} // namespace

// The profile exists before any parse, so even a loader that never parses can hand back a profile
// with the model's defaults.
ZoKemProfileLoader::ZoKemProfileLoader(std::string_view data, bool newFromTemplateMode)
    : data_(data), newFromTemplateMode_(newFromTemplateMode), profile_(ZoKemProfile::create()) {}

ZoKemProfileLoader::ZoKemProfileLoader(std::string&& data, bool newFromTemplateMode)
    : owned_(std::move(data)), data_(owned_), newFromTemplateMode_(newFromTemplateMode),
      profile_(ZoKemProfile::create()) {}

// A null pointer is treated as empty text.
ZoKemProfileLoader::ZoKemProfileLoader(const char* data, bool newFromTemplateMode)
    : ZoKemProfileLoader(std::string(data ? data : ""), newFromTemplateMode) {}

ZoKemProfileLoader::~ZoKemProfileLoader() = default;

// A file that cannot be read still yields a loader, holding empty data and the read error.
// loadProfile then reports that error instead of parsing.
std::unique_ptr<ZoKemProfileLoader> ZoKemProfileLoader::initWithURL(const std::string& path) {
    std::string error;
    std::optional<std::string> bytes = platform::readWholeFile(path, &error);
    auto loader = std::make_unique<ZoKemProfileLoader>(bytes ? std::move(*bytes) : std::string(), false);
    if (!bytes) loader->unreadable_ = error;
    return loader;
}

std::shared_ptr<ZoKemProfile> ZoKemProfileLoader::loadProfile() {
    // Later calls return the same profile without parsing again, and result_ keeps the first
    // outcome.
    if (loaded_) return profile_;
    loaded_ = true;
    if (!unreadable_.empty()) {
        // A file that cannot be read gives the model's defaults, and says why.
        result_ = platform::XmlParseResult();
        result_.error = unreadable_;
        return profile_;
    }
    {
        // The profile is new and has no document: nothing of the load can be undone.
        ZoKemElementObject::LoadingMode loading;
        // The loader itself is the parser's event handler, so every start, text and end event
        // comes back into the methods below.
        platform::XmlEventParser parser(*this);
        result_ = parser.parse(data_);
        // The links are made only for a document that was read to its end.
        if (result_.ok) {
            try {
                // Runs only after a parse that succeeded. An exception thrown while linking turns
                // the result into a failure with the exception's message.
                documentEnded();
            } catch (const std::exception& e) {
                result_.ok = false;
                result_.error = std::string("the profile's links could not be made: ") + e.what();
            }
        }
    }
    // Scratch state is released whether or not the parse succeeded. Clearing the shared slots
    // drops the Text objects they held.
    stack_.clear();
    pushed_.clear();
    text_.clear();
    text_.shrink_to_fit();
    // macroObjects_ is not cleared here, unlike the rest of the scratch state.
    sharedValues_.fill(Text());
    return profile_;
}

// The loader is local, but the returned shared profile outlives it.
std::shared_ptr<ZoKemProfile> ZoKemProfileLoader::profileWithData(std::string_view data) {
    ZoKemProfileLoader loader(data, false);
    return loader.loadProfile();
}

std::shared_ptr<ZoKemProfile> ZoKemProfileLoader::profileWithURL(const std::string& path) {
    return initWithURL(path)->loadProfile();
}

// Returns the table's own key, which stays valid after the call. An empty view means the element
// would not be read at that path.
std::string_view ZoKemProfileLoader::readsElementAt(std::string_view name, const std::vector<std::string_view>& readPath) {
    const RuleEntry* entry = ruleFor(name);
    if (!entry || !takenIn(entry->first, entry->second, readPath.size(), [&](std::size_t i) { return readPath[i]; }))
        return {};
    return entry->first;
}

// Example: "label" on param is accepted even though the param rule does not list it, because it
// feeds the short label.
bool ZoKemProfileLoader::readsAttribute(std::string_view element, std::string_view attribute) {
    const RuleEntry* entry = ruleFor(element);
    if (!entry) return false;
    // A parameter's label stands for its short label; the id of a range names it for its parameter.
    return reads(entry->second, attribute) || (element == "param" && attribute == "label") ||
           (hasIDAttribute(element) && attribute == "id");
}

void ZoKemProfileLoader::startElement(std::string_view name, const Attributes& attributes) {
    // Every start tag is reported to search_ before any filtering, including tags that are skipped
    // or unknown.
    search_.elementStarted(name);
    const RuleEntry* entry = ruleFor(name);
    const ElementRule* rule = entry ? &entry->second : nullptr;
    // The name is switched to the table's key, so names stored on stack_ point at the table's
    // literals. This lets takenIn's address comparison succeed.
    if (entry) name = entry->first;
    // Every return path pushes exactly one entry to pushed_, and endElement pops exactly one, so
    // start and end stay paired.
    if (newFromTemplateMode_ && rule && rule->skippedInTemplateMode) {
        pushed_.push_back(false);
        return;
    }
    // This runs before the path check. The profile_editor directly under profile, as toXML writes
    // it, is not taken in (its rule's path ends in param), yet its profile_type still sets the
    // basic flag.
    if (name == "profile_editor") {
        const std::size_t at = attributes.indexOf("profile_type");
        if (at < attributes.size()) {
            const std::string_view type = attributes.value(at);
            if (type == "Basic Profile") profile_->setIsBasicProfile(true);
            else if (type == "User Edited Sanctioned Profile") profile_->setIsBasicProfile(false);
        }
    }
    // An unknown element, or a known one at the wrong path, is recorded as not pushed. Its
    // children then fail their own path checks too.
    if (!rule || !takenIn(name, *rule, stack_.size(), [&](std::size_t i) { return stack_[i].name; })) {
        pushed_.push_back(false);
        return;
    }
    pushed_.push_back(true);
    // A pushed_ value of true always comes with a stack_ push, made by processMacro, the flag
    // branch or the code below.
    if (rule->kind == Kind::Macro) {
        processMacro(name, *rule, attributes);
        return;
    }
    if (rule->kind == Kind::Flag) {
        // The flag is applied to the open parent. It is then pushed with no object, so anything
        // inside a flag element finds a null parent.
        if (!stack_.empty()) setFlag(stack_.back().object.get(), stack_.back().name, name);
        stack_.push_back(Open{name, nullptr});
        return;
    }
    auto object = objectFor(name, rule->kind == Kind::ListEntry, attributes);
    // Text left from an earlier element is dropped, so only this element's pieces are joined.
    if (takesText(name)) text_.clear();
    stack_.push_back(Open{name, object});
    processCurrentElement(object.get(), name, *rule, attributes);
}

std::shared_ptr<ZoKemElementObject> ZoKemProfileLoader::objectFor(std::string_view name, bool listEntry,
                                                                  const Attributes& attributes) {
    // An empty stack means the profile element itself, the only entry whose path is empty.
    if (stack_.empty()) return profile_;
    ZoKemElementObject* parent = stack_.back().object.get();
    // Everything inside an element that found no object also gets none.
    if (!parent) return nullptr;
    if (listEntry) {
        if (name == "param") {
            const std::size_t at = attributes.indexOf("param_name");
            // A param named exactly "Intensity" takes the mapping's existing intensity parameter
            // instead of appending a new entry. A second such param writes to the same object
            // again.
            if (at < attributes.size() && attributes.value(at) == "Intensity")
                return as<ZoKemMapping>(parent)->intensityParam();
        }
        return newListEntry(parent, name);
    }
    // profile_editor fills the object of the element that contains it, which for its only table
    // path is a param.
    if (name == "profile_editor") return stack_.back().object;
    return childNamed(parent, name);
}

void ZoKemProfileLoader::processMacro(std::string_view name, const ElementRule& rule, const Attributes& attributes) {
    std::shared_ptr<ZoKemElementObject> object;
    if (name == "macro_value") {
        // The macro's parent is always the profile's control macros, wherever macro_value appears.
        auto macro = ZoKemElementObject::create<ZoKemMacroValue>(profile_->control_macros().get());
        std::size_t key = attributes.indexOf("id");
        // The id is preferred over the label. Example: id="5" label="Reset" is stored under "5".
        if (key == attributes.size()) key = attributes.indexOf("label");
        // A macro value with neither an id nor a label cannot be named by any button: it is
        // read (so its steps have a home) but never kept.
        if (key < attributes.size()) macroObjects_[std::string(attributes.value(key))] = macro;
        object = macro;
    } else {
        // Taken in only directly inside a macro value (takenIn), whose object is always one.
        if (auto* macro = stack_.empty() ? nullptr : dynamic_cast<ZoKemMacroValue*>(stack_.back().object.get())) {
            std::shared_ptr<MacroObject> entry;
            if (name == "step") entry = ZoKemElementObject::create<ZoKemStep>(macro);
            else entry = ZoKemElementObject::create<ZoKemDelay>(macro);
            macro->insertObjectInMacroObjectsAtIndex(entry, macro->countOfMacroObjects());
            object = entry;
        }
    }
    // Pushed even with a null object, so the true entry in pushed_ still has a stack_ entry to
    // pop.
    stack_.push_back(Open{name, object});
    processCurrentElement(object.get(), name, rule, attributes);
}

// A slot holds at most one value at a time. A colliding short value overwrites it, and only
// repeats of the same text reuse the stored Text.
Text ZoKemProfileLoader::storedValue(std::string_view raw) {
    // The text "(null)" stands for an absent value.
    if (raw == "(null)") return Text();
    if (raw.size() > kSharedValueLength) return Text(raw);
    Text& slot = sharedValues_[shortTextHash(raw) % sharedValues_.size()];
    // Example: a run of "0" values all hand back the one Text held in their slot.
    if (!(slot == raw)) slot = Text(raw);
    return slot;
}

void ZoKemProfileLoader::processCurrentElement(ZoKemElementObject* object, std::string_view name,
                                               const ElementRule& rule, const Attributes& attributes) {
    if (!object) return;
    // An encoder that carries a sensitivity attribute starts with inversion off. An
    // invert_sensitivity child, read later, can still turn it back on.
    if (name == "encoder" && attributes.has("sensitivity")) as<ZoKemEncoder>(object)->setInvert_sensitivity(false);
    const bool isParamElement = name == "param";
    const bool hasShortLabel = isParamElement && attributes.has("short_label");
    const bool hasLabel = isParamElement && attributes.has("label");
    const bool idNamesRange = hasIDAttribute(name);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const std::string_view key = attributes.name(i);
        const std::string_view raw = attributes.value(i);
        Text value = storedValue(raw);
        // For a range element, object->parent() is the parameter that owns the range, so the id is
        // recorded there as well as passed to setRange.
        if (idNamesRange && key == "id") {
            // The parameter keeps the identifier as written, "(null)" included.
            if (auto* owner = dynamic_cast<ZoKemParam*>(object->parent()))
                owner->addElementIDsObject(value.present() ? value : Text(raw));
        }
        if (reads(rule, key)) {
            // Short label precedence: short_label, then label, then a label derived from
            // param_name. The derived one is set only when the other two are both absent.
            if (isParamElement && key == "param_name" && !hasLabel && !hasShortLabel)
                as<ZoKemParam>(object)->setShort_label(ZoKemCommon::shortLabelForParamName(value));
            // Attributes the rule does not list never reach the setter.
            if (rule.setter) rule.setter(object, key, value);
        } else if (isParamElement && !hasShortLabel && key == "label") {
            as<ZoKemParam>(object)->setShort_label(value);
        }
    }
}

void ZoKemProfileLoader::endElement(std::string_view name) {
    search_.elementEnded(name);
    // Guards against an end tag that arrives with no recorded start.
    if (pushed_.empty()) return;
    bool didPush = pushed_.back();
    pushed_.pop_back();
    // An element that was not pushed leaves stack_ untouched, so the top is still its enclosing
    // open element.
    if (!didPush || stack_.empty()) return;
    if (takesText(stack_.back().name)) {
        // The whole text of the element, trimmed; blank text sets nothing.
        const std::string_view trimmedText = platform::trimXmlWhitespace(text_);
        if (!trimmedText.empty()) {
            Text t(trimmedText);
            ZoKemElementObject* top = stack_.back().object.get();
            if (auto* c = dynamic_cast<ZoKemComment*>(top)) c->setComment(t);
            else if (auto* e = dynamic_cast<ZoKemEdit*>(top)) e->setEditText(t);
        }
        text_.clear();
    }
    // Pops the entry pushed by startElement, processMacro or the flag branch.
    stack_.pop_back();
}

void ZoKemProfileLoader::characters(std::string_view text) {
    // Only a comment and an edit take text (the blanks between other elements are many). Their
    // text may come in pieces, split by a character data section, an XML comment or an element
    // inside (whose text is part of it): the pieces are joined and set at the element's end.
    if (stack_.empty() || !takesText(stack_.back().name)) return;
    // Pieces are appended in arrival order.
    text_ += text;
}

// Dereferences the mapping, representations and control macros without checks; all three are
// created by the profile's init.
void ZoKemProfileLoader::documentEnded() {
    ZoKemMapping& mapping = *profile_->mappings();
    ZoKemRepresentation& representation = *profile_->representations();
    ZoKemControlMacros& macros = *profile_->control_macros();

    // Adds the intensity parameter as well, since objectFor returns it without appending it to
    // params().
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
                    // Every matching shortcut is applied, so when several match, the last one in
                    // parameter order becomes the mapping's shutter shortcut.
                    if (!shortcut || !shortcut->elementID().isEqualTo(button->value_id())) continue;
                    if (open) mapping.setShutterOpenShortcut(shortcut);
                    else mapping.setShutterClosedShortcut(shortcut);
                    param->setIsShutterParam(true);
                }
            }
        }
        // A button with no value_id, or one naming no stored macro, yields null, and the macro
        // setter below receives null.
        auto macro = [&]() -> std::shared_ptr<ZoKemMacroValue> {
            if (button->value_id().isNull()) return nullptr;
            auto it = macroObjects_.find(button->value_id().str());
            return it == macroObjects_.end() ? nullptr : it->second;
        };
        if (name == "reset") macros.setResetMacro(macro());
        else if (name == "lamp_strike") macros.setStrikeMacro(macro());
        else if (name == "lamp_douse") macros.setDouseMacro(macro());
    }

    // Encoders: each goes to the first parameter that carries its identifier. The identifiers
    // sorted, each with its parameter; among equal identifiers the earliest parameter first.
    {
        std::vector<std::pair<std::string_view, ZoKemParam*>> paramByID;
        for (const auto& param : mapping.params()) {
            if (!param) continue;
            // The views point into the parameters' own identifier texts, which outlive this block.
            for (const auto& id : param->elementIDs()) paramByID.emplace_back(id, param.get());
        }
        // The stable sort keeps parameter order among equal identifiers. Example: if A and B both
        // carry "7", the entries are (7,A),(7,B) and lower_bound finds A.
        std::stable_sort(paramByID.begin(), paramByID.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& encoder : representation.encoders()) {
            if (!encoder || encoder->value_id().isNull()) continue;
            const std::string_view id = encoder->value_id().view();
            const auto found = std::lower_bound(paramByID.begin(), paramByID.end(), id,
                                                [](const auto& entry, std::string_view key) { return entry.first < key; });
            if (found == paramByID.end() || found->first != id) continue;
            ZoKemParam* param = found->second;
            // The first encoder in document order that names a parameter stays; later ones are not
            // attached.
            if (!param->encoder()) param->setEncoder(encoder);
            // Example: a 16-bit parameter named "Pan" whose encoder has sensitivity 1 gets "55".
            // Any other 16-bit parameter gets "71".
            if (correctsSixteenBitEncoders_ && param->is16Bit() && encoder->sensitivity().intValue() == 1)
                encoder->setSensitivity(Text(param->param_name() == "Pan" ? "55" : "71"));
        }
    }

    if (newFromTemplateMode_) {
        // The loop runs over a copy of the list, so any change these calls make to params() leaves
        // the iteration undisturbed.
        for (const auto& param : std::vector<std::shared_ptr<ZoKemParam>>(mapping.params())) {
            if (!param) continue;
            param->createReferencedEncoder();
            param->createShortcutAndDefaultWithLabel(Text("top"));
            param->createShortcutAndDefaultWithLabel(Text("bottom"));
        }
    }

    // 16-bit parameters never invert their encoder's sensitivity (few parameters are 16-bit: the
    // identifiers are collected only for them).
    if (!correctsSixteenBitEncoders_) return;
    std::set<std::string_view> sixteenBitIDs;
    for (const auto& param : mapping.params())
        if (param && param->is16Bit()) sixteenBitIDs.insert(param->elementIDs().begin(), param->elementIDs().end());
    // Ends early when no parameter is 16-bit, skipping the pass over the encoders.
    if (sixteenBitIDs.empty()) return;
    // The match is on any identifier of any 16-bit parameter, not only the parameter an encoder
    // was attached to above.
    for (const auto& encoder : representation.encoders())
        if (encoder && encoder->value_id().present() && sixteenBitIDs.count(encoder->value_id().view()))
            encoder->setInvert_sensitivity(false);
}
