/*
 * Records a profile's editable values when it is opened and, after a save, lists the edits that
 * the merged XML did not keep, as lines for an alert. Each value has a content, which is compared
 * and is absent for none, and a text that the alert shows. itemsOf reads a fixed series of
 * profile-wide items in one order, so the items of the opened, current and read-back profiles line
 * up by index. paramsOf reads eight fields of each mapping parameter in kParamFields order.
 * editsNotKept matches parameters by object identity, not position, and also reports parameters
 * that were removed or added.
 */
#include "editor/ProfileEditCheck.h"

#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "model/ZoKem3DBeam.h"
#include "model/ZoKem3DDraw.h"
#include "model/ZoKem3DFocus.h"
#include "model/ZoKemComment.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemDelay.h"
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
#include "model/ZoKemProfileLoader.h"
#include "model/ZoKemSettings.h"
#include "model/ZoKemShortcut.h"
#include "model/ZoKemStep.h"
#include "platform/Numbers.h"

using platform::Text;
using Value = ProfileEditValues::Value;

namespace {

// The longest text an alert line shows of a value; longer ones are cut with an ellipsis.
constexpr std::size_t kShownLength = 40;

// The value on one line of the alert: line breaks and tabs become blanks, and a long value is cut.
std::string cut(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    // A text of at most 40 bytes comes back whole; longer ones keep 40 bytes or slightly fewer.
    if (text.size() <= kShownLength) return text;
    std::size_t end = kShownLength;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // whole UTF-8 characters
    return text.substr(0, end) + "…";
}

// A number or other short value, as a field shows it.
Value plain(const Text& text) {
    // A null text and an empty text stay distinct: the first has no content and shows "(none)",
    // the second has content "" and shows "(empty)".
    if (text.isNull()) return {std::nullopt, "(none)"};
    return {text.str(), text.empty() ? std::string("(empty)") : cut(text.str())};
}

// A number that the model reads by its integer value, as a field shows it.
Value number(const Text& text) {
    Value v = plain(text);
    // Adds the integer that the text starts with, if it has one, next to the text itself.
    v.number = platform::leadingLongValueIfAny(text.view());
    return v;
}

// A name, label or note, in quotes.
Value quoted(const Text& text) {
    if (text.isNull()) return {std::nullopt, "(none)"};
    return {text.str(), "“" + cut(text.str()) + "”"};
}

// A text that the file holds as an element's content, in quotes: the loader reads an empty
// content as none, so an empty text and none are one value.
Value elementText(const Text& text) {
    Value v = quoted(text);
    // An empty text loses its content, so an empty comment and a missing comment are one value.
    if (text.empty()) v.content.reset();
    return v;
}

// Flags compare as "1" and "0" and show as "on" and "off".
Value flag(bool on) { return {std::string(on ? "1" : "0"), on ? "on" : "off"}; }

const char* const kIntensityTypes[] = {"Standard", "Preheat", "LED", "Mechanical", "None"};

Value intensityType(const Text& mode) {
    Value v = number(mode);
    const int m = mode.intValue();
    // Modes 0 to 4 show their kIntensityTypes name, any other present mode shows "none chosen",
    // and an absent mode keeps "(none)" from number.
    if (mode.present() && m >= 0 && m < 5) v.shown = kIntensityTypes[m];
    else if (mode.present()) v.shown = "none chosen";
    return v;
}

Value intensityControl(const Text& mode, const Text& type) {
    Value v = number(mode);
    const int m = mode.intValue();
    if (mode.present() && m == 0) v.shown = "Channel";
    else if (mode.present() && m == 1) v.shown = type.intValue() == 2 ? "Color Mix" : "Separate";
    else if (mode.present()) v.shown = "none chosen";
    return v;
}

// A macro's steps and delays, as the file holds them (the parameter name and value of each step,
// the seconds of each delay).
Value macro(const std::shared_ptr<ZoKemMacroValue>& value) {
    std::string content, shown;
    if (value)
        for (const auto& object : value->macroObjects()) {
            if (!object) continue;
            if (!shown.empty()) shown += ", ";
            if (const auto* step = dynamic_cast<const ZoKemStep*>(object.get())) {
                // Each step adds "step", its parameter name and its value on separate lines, and
                // each delay adds "delay" and its seconds, so reordering or retiming steps changes
                // the content.
                content += "step\n" + step->param_name().orNull() + "\n" + step->value().orNull() + "\n";
                shown += (step->param_name().present() ? step->param_name().str() : std::string("no parameter")) + " " +
                         step->value().str();
            } else if (const auto* delay = dynamic_cast<const ZoKemDelay*>(object.get())) {
                content += "delay\n" + delay->seconds().orNull() + "\n";
                shown += delay->seconds().str() + " s";
            }
        }
    // An absent macro, or one whose objects produced no text, shows "no steps" with empty content.
    return {content, shown.empty() ? std::string("no steps") : cut(shown)};
}

// The model files of the 3D information, together: the 3D model pop-up sets them all at once.
Value modelFiles(const ZoKemInfo3D* info) {
    if (!info) return {std::nullopt, "(none)"};
    std::string content;
    // Each of the four files adds a line: "+" and the name when present, "-" when absent. A file
    // appearing or disappearing therefore changes the content even when the shown name stays the
    // same.
    for (const Text* t : {&info->model_3d_whole(), &info->model_3d_head(), &info->model_3d_hook(), &info->model_3d_yoke()})
        content += (t->present() ? "+" + t->str() : std::string("-")) + "\n";
    // The alert shows the whole model's file, else the head's.
    const Text& shown = info->model_3d_whole().present() ? info->model_3d_whole() : info->model_3d_head();
    return {content, quoted(shown).shown};
}

// The footprint item's name (compared by address: the items are made here).
const char* const kFootprint = "DMX footprint";

const char* const kParamFields[] = {"name",     "label",     "DMX channel",  "bit depth",
                                    "home value", "top value", "bottom value", "sensitivity"};
// Eight, matching the fields that paramOf fills in the same order.
constexpr std::size_t kParamFieldCount = std::size(kParamFields);

std::string paramName(const ZoKemParam& param) {
    const Text name = param.param_name();
    // A parameter with a real name other than "None" is listed by that name. Any other, or a
    // reference, is listed by kind and channel, e.g. "Reference on channel 12".
    if (param.isParam() && name.present() && !name.empty() && !(name == "None")) return name.str();
    return std::string(param.isParam() ? "Parameter" : "Reference") + " on channel " +
           (param.dmx_channel().empty() ? std::string("(none)") : param.dmx_channel().str());
}

} // namespace

std::string ProfileEditNotKept::describe() const {
    // E.g. owner "Shutter", what "open value" and value "128" give "Shutter: open value 128". An
    // empty value, as for "removed", adds nothing after what.
    std::string line = owner + ": " + what;
    if (!value.empty()) line += " " + value;
    return line;
}

ProfileEditValues::ProfileEditValues(const ZoKemProfile& profile)
    : items_(itemsOf(profile)), params_(paramsOf(profile)) {}

std::vector<ProfileEditValues::Item> ProfileEditValues::itemsOf(const ZoKemProfile& profile) {
    std::vector<Item> items;
    // The count and order of items must not depend on which parts the profile has, because
    // editsNotKept pairs items by index. A missing part therefore gives a none value instead of
    // being skipped.
    items.push_back({"Profile", "name", quoted(profile.name())});
    items.push_back({"Profile", "short name", quoted(profile.short_name())});
    items.push_back({"Profile", "option", quoted(profile.option())});

    const ZoKemMapping* mapping = profile.mappings().get();
    const ZoKemIntensityParam* intensity = mapping ? mapping->intensityParam().get() : nullptr;
    const ZoKemPatch* patch = profile.patch().get();
    const ZoKemOptions* options = patch ? patch->options().get() : nullptr;
    const ZoKemSettings* settings = patch ? patch->settings().get() : nullptr;
    items.push_back({"Intensity", "DMX channel", number(intensity ? intensity->dmx_channel() : Text())});
    items.push_back({"Intensity", "bit depth", plain(intensity ? intensity->bits() : Text())});
    items.push_back({"Intensity", "type", intensityType(intensity ? intensity->intensity_mode() : Text())});
    items.push_back({"Intensity", "control", intensity ? intensityControl(intensity->control_mode(), intensity->intensity_mode())
                                                       : plain(Text())});
    items.push_back({"Intensity", "preheat", flag(options && options->preheat())});
    items.push_back({"Intensity", "separate intensity", flag(settings && settings->separate_intensity())});
    items.push_back({"Intensity", "color as intensity", flag(settings && settings->color_as_intensity())});

    const std::shared_ptr<ZoKemParam> shutter = mapping ? mapping->shutterParam() : nullptr;
    const ZoKemShortcut* open = mapping ? mapping->shutterOpenShortcut().get() : nullptr;
    const ZoKemShortcut* closed = mapping ? mapping->shutterClosedShortcut().get() : nullptr;
    // The shutter channel carries its parameter. editsNotKept then leaves a change of it to that
    // parameter's own field lines while the same parameter still holds it.
    items.push_back({"Shutter", "DMX channel", number(shutter ? shutter->dmx_channel() : Text()), shutter});
    items.push_back({"Shutter", "open value", number(open ? open->select() : Text())});
    items.push_back({"Shutter", "closed value", number(closed ? closed->select() : Text())});

    items.push_back({"Patch", "icon", quoted(patch ? patch->icon() : Text())});

    const ZoKemInfo3D* info = profile.info_3d().get();
    const ZoKem3DFocus* focus = info ? info->focus().get() : nullptr;
    const ZoKem3DBeam* beam = info ? info->beam().get() : nullptr;
    const ZoKem3DDraw* draw = info ? info->draw().get() : nullptr;
    items.push_back({"3D model", "files", modelFiles(info)});
    items.push_back({"3D model", "pan travel", plain(focus ? focus->travel_pan() : Text())});
    items.push_back({"3D model", "tilt travel", plain(focus ? focus->travel_tilt() : Text())});
    items.push_back({"3D model", "pan orthogonal value", plain(focus ? focus->orthogonal_value_pan() : Text())});
    items.push_back({"3D model", "tilt orthogonal value", plain(focus ? focus->orthogonal_value_tilt() : Text())});
    items.push_back({"3D model", "beam angle range", plain(beam ? beam->angle_range() : Text())});
    items.push_back({"3D model", "zoom ratio", plain(beam ? beam->zoom_ratio() : Text())});
    items.push_back({"3D model", "draw length", plain(draw ? draw->max_length() : Text())});
    items.push_back({"3D model", "draw offset", plain(draw ? draw->offset() : Text())});

    const ZoKemControlMacros* macros = profile.control_macros().get();
    items.push_back({"Lamp Start macro", "steps", macro(macros ? macros->strikeMacro() : nullptr)});
    items.push_back({"Lamp Douse macro", "steps", macro(macros ? macros->douseMacro() : nullptr)});
    items.push_back({"Fixture Reset macro", "steps", macro(macros ? macros->resetMacro() : nullptr)});

    const ZoKemNotation* notation = patch ? patch->notation().get() : nullptr;
    const ZoKemComment* comment = notation ? notation->comment().get() : nullptr;
    items.push_back({"Note", "text", elementText(comment ? comment->comment() : Text())});

    // Uses the kFootprint pointer itself, so that editsNotKept can recognise this item by address.
    items.push_back({"Advanced", kFootprint, number(mapping ? mapping->number_of_dmx_channels() : Text())});
    return items;
}

ProfileEditValues::Param ProfileEditValues::paramOf(const std::shared_ptr<ZoKemParam>& param) {
    Param p;
    p.object = param;
    // The name is fixed when the values are read, so later lines about this parameter use the name
    // it had at opening, even after a rename.
    p.name = paramName(*param);
    const ZoKemLinearRange* range = param->linear_range().get();
    const std::shared_ptr<ZoKemShortcut> top = range ? range->topShortcut() : nullptr;
    const std::shared_ptr<ZoKemShortcut> bottom = range ? range->bottomShortcut() : nullptr;
    // The bit depth is read by its text ("16" and "8"), not by an integer value.
    p.fields = {quoted(param->param_name()),
                quoted(param->short_label()),
                number(param->dmx_channel()),
                plain(param->bits()),
                number(param->home_value()),
                number(top ? top->select() : Text()),
                number(bottom ? bottom->select() : Text()),
                number(param->sensitivity())};
    return p;
}

std::vector<ProfileEditValues::Param> ProfileEditValues::paramsOf(const ZoKemProfile& profile) {
    std::vector<Param> params;
    if (const ZoKemMapping* mapping = profile.mappings().get())
        for (const auto& param : mapping->params())
            if (param) params.push_back(paramOf(param));
    return params;
}

void ProfileEditValues::noteAddedBySaving(const std::shared_ptr<ZoKemParam>& param) {
    // Records the fields that the save itself gave a new parameter. editsNotKept stays silent
    // about that parameter while its fields still equal these.
    if (param) addedBySaving_.push_back(paramOf(param));
}

std::vector<ProfileEditNotKept> ProfileEditValues::editsNotKept(const ZoKemProfile& now, std::string_view mergedXML,
                                                                 bool footprintByHand) const {
    ZoKemProfileLoader loader(mergedXML, false);
    const std::shared_ptr<ZoKemProfile> saved = loader.loadProfile();
    // A merged XML that cannot be read back holds none of the edits.
    const bool readable = loader.parseResult().ok;

    std::vector<ProfileEditNotKept> lost;
    const std::vector<Item> itemsNow = itemsOf(now);
    const std::vector<Item> itemsSaved = itemsOf(*saved);
    // Stops at the shorter list, though both come from itemsOf.
    for (std::size_t k = 0; k < itemsNow.size() && k < items_.size(); ++k) {
        const Value& value = itemsNow[k].value;
        if (value == items_[k].value) continue;
        // A changed value counts as kept when the read-back file holds that same value. If the
        // file could not be read, every changed value is listed.
        if (readable && itemsSaved[k].value == value) continue;
        // A parameter's own value, still held by the same parameter: listed with the parameter.
        if (const auto param = itemsNow[k].param.lock(); param && param == items_[k].param.lock()) continue;
        // The footprint is listed only when footprintByHand is true.
        if (itemsNow[k].what == kFootprint && !footprintByHand) continue;
        lost.push_back({itemsNow[k].owner, itemsNow[k].what, value.shown});
    }

    // The parameters: those opened (the file's, in its order), then those added since.
    const std::vector<Param> paramsNow = paramsOf(now);
    const std::vector<Param> paramsSaved = paramsOf(*saved);
    // Parameters are compared with the file by position only when the file read back has as many
    // parameters as were opened. With 5 opened and 4 read back, every changed field is listed.
    const bool savedInStep = readable && paramsSaved.size() == params_.size();
    // (Hashed by address: a save of a large profile looks every parameter up once.)
    std::unordered_map<const ZoKemParam*, const Param*> current;
    current.reserve(paramsNow.size());
    for (const Param& p : paramsNow)
        if (const auto object = p.object.lock()) current.emplace(object.get(), &p);
    std::unordered_set<const ZoKemParam*> opened;
    opened.reserve(params_.size());
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const Param& before = params_[i];
        const auto object = before.object.lock();
        // Marks the parameters present at opening; the last loop reports any current parameter not
        // in this set as added.
        if (object) opened.insert(object.get());
        const auto found = object ? current.find(object.get()) : current.end();
        if (found == current.end()) {
            // A parameter whose object expired or is no longer in the mapping is reported as
            // removed, under its opening name.
            lost.push_back({before.name, "removed", std::string()});
            continue;
        }
        const Param& after = *found->second;
        // Relies on the read-back file keeping the parameters in their opening order, since index
        // i of the opened list is used.
        const Param* inFile = savedInStep ? &paramsSaved[i] : nullptr;
        for (std::size_t f = 0; f < kParamFieldCount; ++f) {
            if (after.fields[f] == before.fields[f]) continue;
            // A changed field is lost only when the file's parameter at the same index does not
            // hold the current value.
            if (inFile && inFile->fields[f] == after.fields[f]) continue;
            lost.push_back({before.name, kParamFields[f], after.fields[f].shown});
        }
    }
    for (const Param& p : paramsNow) {
        const auto object = p.object.lock();
        if (!object || opened.count(object.get())) continue;
        bool completed = false;
        for (const Param& added : addedBySaving_)
            if (added.object.lock() == object && added.fields == p.fields) completed = true;
        if (completed) continue;
        // Field 2 is the DMX channel, so a new reference on channel 7 reads "Reference on channel
        // 7: added (DMX channel 7)".
        lost.push_back({p.name, "added", "(DMX channel " + p.fields[2].shown + ")"});
    }
    return lost;
}
