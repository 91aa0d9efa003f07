// The rules that a profile must pass before it is saved. Each rule is a small function; the
// tables below give the order in which they run, which is the order of the messages.

#include "editor/ProfileValidation.h"

#include <climits>
#include <optional>
#include <set>
#include <typeinfo>
#include <unordered_set>

#include "editor/Formatters.h"
#include "model/ZoKemControlMacros.h"
#include "model/DmxBookkeeping.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/MacroObject.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemShortcut.h"
#include "model/ZoKemStep.h"
#include "platform/Numbers.h"

using platform::Text;
using Field = ValidationField::Kind;

namespace {

// --- helpers ---------------------------------------------------------------------------------

ValidationField paneField(Field kind) { return ValidationField{kind, nullptr, ValidationMacroTable::Douse, 0}; }

ValidationField rowField(Field kind, std::shared_ptr<const ZoKemParam> param) {
    return ValidationField{kind, std::move(param), ValidationMacroTable::Douse, 0};
}

// A parameter without a channel (absent or empty), as a message names it in place of "DMX Channel
// %@": by its name when it has one, so that no message reads "(null)" or an empty channel.
std::string withoutChannel(const ZoKemParam& p) {
    if (p.param_name().empty()) return "a parameter without a DMX channel";
    return "parameter " + p.param_name().str() + " without a DMX channel";
}

// The names of the mapping's parameters, the intensity included (absent names are no names).
std::unordered_set<std::string> paramNamesOf(const ZoKemMapping* mapping) {
    std::unordered_set<std::string> names;
    if (!mapping) return names;
    for (const auto& p : mapping->params())
        if (p && p->param_name().present()) names.insert(p->param_name().str());
    if (mapping->intensityParam() && mapping->intensityParam()->param_name().present())
        names.insert(mapping->intensityParam()->param_name().str());
    return names;
}

// The integer value of a shortcut's select; 0 without a shortcut.
int selectValue(const std::shared_ptr<ZoKemShortcut>& shortcut) {
    return shortcut ? shortcut->select().intValue() : 0;
}

// A shutter shortcut whose select is not the empty text (an absent select or shortcut counts).
bool hasShutterValue(const std::shared_ptr<ZoKemShortcut>& shortcut) {
    return !(shortcut && shortcut->select().present() && shortcut->select().empty());
}

// The parameter on the channel after a 16-bit parameter's own, which its second byte would take.
bool secondChannelTaken(const ZoKemParam& p, const DmxBookkeeping::ChannelIndex& channels) {
    const int channel = p.dmxChannelInt();
    return p.is16Bit() && channel < INT_MAX && channels.getParamWithIntDMXChannel(channel + 1, true);
}

// The macros in the order they are checked, with the names that messages give them and their tables.
struct MacroEntry {
    std::shared_ptr<ZoKemMacroValue> macro;
    const char* name;
    ValidationMacroTable table;
};

std::vector<MacroEntry> macrosOf(const ZoKemProfile& profile) {
    const ZoKemControlMacros* macros = profile.control_macros().get();
    if (!macros) return {};
    return {{macros->douseMacro(), "Lamp Douse macro", ValidationMacroTable::Douse},
            {macros->strikeMacro(), "Lamp Start macro", ValidationMacroTable::Start},
            {macros->resetMacro(), "Fixture Reset macro", ValidationMacroTable::Reset}};
}

// Calls f(step, position) for each step of the macro (delays are skipped but counted).
template <class F>
void forEachStep(const ZoKemMacroValue& macro, F&& f) {
    const auto objects = macro.macroObjects();  // a copy: steps may be renamed on the way
    for (std::size_t k = 0; k < objects.size(); ++k)
        if (objects[k] && objects[k]->isStep())
            if (auto* step = dynamic_cast<ZoKemStep*>(objects[k].get())) f(*step, k);
}

// --- one pass --------------------------------------------------------------------------------

// What a pass reads, and what it has found so far.
struct Pass {
    Pass(const ZoKemProfile& p, const ValidationInput& i)
        : profile(p), in(i), mapping(p.mappings().get()), intensity(mapping ? mapping->intensityParam() : nullptr),
          channels(i.dmx) {}

    const ZoKemProfile& profile;
    const ValidationInput& in;
    const ZoKemMapping* mapping;
    std::shared_ptr<ZoKemIntensityParam> intensity;
    // The DMX lookups, indexed once: the pass asks them about every parameter and step, and no
    // parameter changes while it runs.
    const DmxBookkeeping::ChannelIndex channels;
    std::vector<ValidationFinding> findings;

    // Whether the mapping has a parameter (the intensity included) of that name.
    bool hasParamNamed(const Text& name) {
        if (!paramNames) paramNames = paramNamesOf(mapping);
        return name.present() && paramNames->count(name.str()) > 0;
    }
    std::optional<std::unordered_set<std::string>> paramNames;  // made on the first question

    void report(std::string message, ValidationField field = {}) {
        findings.push_back({std::move(message), std::move(field)});
    }
    // A message given only the first time (the flag remembers), the field every time.
    void reportOnce(bool& reported, std::string message, ValidationField field = {}) {
        if (reported) {
            mark(std::move(field));
        } else {
            reported = true;
            report(std::move(message), std::move(field));
        }
    }
    void mark(ValidationField field) {
        if (field) findings.push_back({std::nullopt, std::move(field)});
    }
};

// --- profile, shutter and template -----------------------------------------------------------

void profileName(Pass& pass) {
    if (pass.profile.name().isNull()) pass.report("No profile name specified", paneField(Field::HeaderName));
}

void shortName(Pass& pass) {
    if (pass.profile.short_name().isNull())
        pass.report("No short name specified", paneField(Field::HeaderShortName));
}

// A basic profile's shutter: a parameter, not a reference; and shutter values only with one.
void shutterParameter(Pass& pass) {
    if (!pass.profile.isBasicProfile() || !pass.mapping) return;
    const ZoKemMapping& mapping = *pass.mapping;
    if (const std::shared_ptr<ZoKemParam> shutter = mapping.shutterParam()) {
        if (!shutter->isParam())
            pass.report("Shutter parameter cannot be a reference", paneField(Field::SideShutterDMX));
    } else if (hasShutterValue(mapping.shutterOpenShortcut()) || hasShutterValue(mapping.shutterClosedShortcut())) {
        const Text& typed = pass.in.typedShutterChannel;
        pass.report(typed.empty() ? std::string("No shutter parameter specified")
                                  : "Shutter parameter at channel " + typed.str() + ", doesn't exist",
                    paneField(Field::SideShutterDMX));
    }
}

// A new basic profile based on a sanctioned one needs its intensity modes chosen.
void templateIntensityModes(Pass& pass) {
    if (!pass.profile.isBasicProfile() || !pass.in.newFromTemplate || !pass.intensity) return;
    if (pass.intensity->intensity_mode().intValue() < 0)
        pass.report("No Intensity mode selected");
    else if (pass.intensity->control_mode().intValue() < 0)
        pass.report("No Intensity control mode selected");
}

// --- macros ----------------------------------------------------------------------------------

// What the step rules of one macro remember between its steps.
struct MacroState {
    explicit MacroState(const MacroEntry& e) : entry(e) {}

    const MacroEntry& entry;
    std::set<std::string> undefinedChannels, undefinedNames, referenceChannels;
    bool reported16 = false, reported8 = false;
};

// One step, with the parameter found on its channel.
struct StepCheck {
    const ZoKemStep& step;
    Text channel;
    std::shared_ptr<ZoKemParam> param;
    ValidationField cell;
};

// Every step names a parameter (not a reference) on its channel. Steps that name a parameter no
// parameter has, instead of a channel, are reported once per name.
void stepOnAParameter(Pass& pass, MacroState& macro, const StepCheck& s) {
    const std::string& macroName = macro.entry.name;
    if (s.param && s.param->isParam()) return;
    if (s.param) {
        if (macro.referenceChannels.insert(s.channel.str()).second)
            pass.report("Macro cannot be reference, channel " + s.channel.str() + " in " + macroName, s.cell);
    } else if (!s.channel.empty()) {
        if (macro.undefinedChannels.insert(s.channel.str()).second)
            pass.report("Parameter not defined for channel " + s.channel.str() + " in " + macroName, s.cell);
    } else if (const Text name = s.step.param_name(); macro.undefinedNames.insert(name.str()).second) {
        // The step's channel is looked up by its parameter name: no parameter of that name, or
        // one without a channel.
        if (name.empty())
            pass.report("Parameter not defined for a step without channel or parameter name in " + macroName, s.cell);
        else if (pass.hasParamNamed(name))
            pass.report("Parameter " + name.str() + " in " + macroName + " has no DMX channel", s.cell);
        else
            pass.report("Parameter " + name.str() + " not defined in " + macroName, s.cell);
    }
}

// A step's value fits its parameter's bit depth; said once per macro and depth.
void stepValueInRange(Pass& pass, MacroState& macro, const StepCheck& s) {
    if (!s.param) return;
    const int value = s.step.value().intValue();
    const std::string macroName = macro.entry.name;
    if (s.param->is16Bit() && value > 65535 && !macro.reported16) {
        macro.reported16 = true;
        pass.report(macroName + " action value > 65535 for 16bit param");
    } else if (!s.param->is16Bit() && value > 255 && !macro.reported8) {
        macro.reported8 = true;
        pass.report(macroName + " action value > 255 for 8bit param");
    }
}

using StepRule = void (*)(Pass&, MacroState&, const StepCheck&);
constexpr StepRule kStepRules[] = {stepOnAParameter, stepValueInRange};

void macroSteps(Pass& pass) {
    for (const MacroEntry& entry : macrosOf(pass.profile)) {
        if (!entry.macro) continue;
        MacroState macro(entry);
        forEachStep(*entry.macro, [&](ZoKemStep& step, std::size_t k) {
            const Text channel = step.channel();
            const StepCheck check{step, channel, pass.channels.getParamWithDMXChannel(channel, true),
                                  ValidationField{Field::MacroStepCell, nullptr, entry.table, k}};
            for (StepRule rule : kStepRules) rule(pass, macro, check);
        });
    }
}

// --- parameters ------------------------------------------------------------------------------

// What the parameter rules remember between parameters.
struct ParamState {
    bool reported16BitConflict = false, reportedNoChannel = false, reportedOver512 = false;
    // The channel texts already looked at for sharing: reported, or found to hold only parameters
    // equal to one another (isEqualToParam), which each of them would find again.
    std::set<std::string> checkedSharedChannels;
};

// One parameter of the mapping's list.
struct ParamCheck {
    explicit ParamCheck(const std::shared_ptr<ZoKemParam>& param_)
        : param(param_), p(*param_), channelText(p.dmx_channel().str()), hasChannel(!p.dmx_channel().empty()),
          channel(p.dmxChannelInt()) {}

    const std::shared_ptr<ZoKemParam>& param;
    const ZoKemParam& p;
    const std::string& channelText;
    bool hasChannel;
    int channel;

    ValidationField field(Field kind) const { return rowField(kind, param); }
};

void parameterName(Pass& pass, ParamState&, const ParamCheck& c) {
    if (c.p.param_name().isNull())
        pass.report(c.hasChannel ? "No parameter specified on DMX Channel " + c.channelText
                                 : "No parameter specified on " + withoutChannel(c.p));
}

void parameterLabel(Pass& pass, ParamState&, const ParamCheck& c) {
    if (pass.profile.isBasicProfile() && c.p.short_label().isNull())
        pass.report(c.hasChannel ? "No label on parameter with DMX Channel " + c.channelText
                                 : "No label on " + withoutChannel(c.p),
                    c.field(Field::RowLabel));
}

void sixteenBitConflict(Pass& pass, ParamState& state, const ParamCheck& c) {
    if (secondChannelTaken(c.p, pass.channels))
        pass.reportOnce(state.reported16BitConflict, "One or more 16 bit dmx conflicts", c.field(Field::RowDmx));
}

// Parameters sharing a channel text: said once per channel, marking every one of them (the
// intensity parameter's channel is in the header).
void sharedChannel(Pass& pass, ParamState& state, const ParamCheck& c) {
    if (state.checkedSharedChannels.count(c.p.dmx_channel().str())) return;
    const DmxBookkeeping::ParamList others = pass.channels.getParamsWithSameDmxChanAs(c.p);
    // Without others, every parameter on the channel text is equal to this one (or the text is
    // no channel), and so each of them would find none either.
    state.checkedSharedChannels.insert(c.p.dmx_channel().str());
    if (others.empty()) return;
    pass.report("Multiple parameters with dmx channel " + c.channelText, c.field(Field::RowDmx));
    for (const auto& other : others) {
        const ZoKemParam& o = *other;
        pass.mark(typeid(o) == typeid(ZoKemIntensityParam) ? paneField(Field::HeaderDmx)
                                                           : rowField(Field::RowDmx, other));
    }
}

void labelLength(Pass& pass, ParamState&, const ParamCheck& c) {
    if (TextFieldLengthFormatter::characterCount(c.p.short_label().str()) > 7)
        pass.report("Param label longer than 7 characters", c.field(Field::RowLabel));
}

void channelMissing(Pass& pass, ParamState& state, const ParamCheck& c) {
    if (c.p.dmx_channel().isNull())
        pass.reportOnce(state.reportedNoChannel, "DMX channel not specified on one or more parameters",
                        c.field(Field::RowDmx));
}

void channelOver512(Pass& pass, ParamState& state, const ParamCheck& c) {
    if (c.channel > 512)
        pass.reportOnce(state.reportedOver512, "One or more dmx channel greater than 512", c.field(Field::RowDmx));
}

void sixteenBitsOn512(Pass& pass, ParamState&, const ParamCheck& c) {
    if (c.channel == 512 && c.p.is16Bit()) pass.report("Param @ chan 512 cannot be 16bits", c.field(Field::RowDmx));
}

// The shortcut and home values fit the parameter's bit depth (absent or non-numeric values count 0).
void valuesInRange(Pass& pass, ParamState&, const ParamCheck& c) {
    const std::shared_ptr<ZoKemLinearRange>& range = c.p.linear_range();
    const bool wide = c.p.is16Bit();
    const int limit = wide ? 65535 : 255;
    const std::string bitsText = wide ? "16bit" : "8bit";
    std::string prefix = bitsText + " param on chan " + c.channelText;
    if (!c.hasChannel)
        prefix = c.p.param_name().empty() ? bitsText + " param without a DMX channel"
                                          : bitsText + " param " + c.p.param_name().str() + " without a DMX channel";
    const std::string suffix = " value > " + platform::formatInt(limit);
    const struct {
        int value;
        const char* what;
        Field field;
    } values[] = {
        {range ? selectValue(range->topShortcut()) : 0, ", top shortcut", Field::RowTopShortcutValue},
        {range ? selectValue(range->bottomShortcut()) : 0, ", bottom shortcut", Field::RowBottomShortcutValue},
        {c.p.home_value().intValue(), ", home", Field::RowHome},
    };
    for (const auto& v : values)
        if (v.value > limit) pass.report(prefix + v.what + suffix, c.field(v.field));
}

using ParamRule = void (*)(Pass&, ParamState&, const ParamCheck&);
constexpr ParamRule kParamRules[] = {
    parameterName, parameterLabel, sixteenBitConflict, sharedChannel, labelLength,
    channelMissing, channelOver512, sixteenBitsOn512, valuesInRange,
};

void parameters(Pass& pass) {
    if (!pass.mapping) return;
    ParamState state;
    const auto params = pass.mapping->params();
    for (const auto& param : params) {
        if (!param) continue;
        const ParamCheck check(param);
        for (ParamRule rule : kParamRules) rule(pass, state, check);
    }
}

// --- intensity and footprint -----------------------------------------------------------------

void intensityChannel(Pass& pass) {
    const ZoKemIntensityParam* intensity = pass.intensity.get();
    if (intensity && intensity->dmx_channel().empty() && intensity->intensity_mode().intValue() != 4 &&
        intensity->control_mode().intValue() != 1)
        pass.report("Intensity dmx required with current settings", paneField(Field::HeaderDmx));
}

void intensitySixteenBitConflict(Pass& pass) {
    if (pass.intensity && secondChannelTaken(*pass.intensity, pass.channels))
        pass.report("16 bit dmx conflicts on Intensity Parameter", paneField(Field::HeaderDmx));
}

// A footprint entered by hand covers every channel in use.
void footprint(Pass& pass) {
    if (!pass.mapping || !pass.in.footprintEnteredByHand) return;
    const int highest = pass.in.dmx.maxDmxChannel();
    if (pass.mapping->number_of_dmx_channels().intValue() < highest)
        pass.report("Max dmx channel value invaid, min valid value is " + platform::formatInt(highest),
                    paneField(Field::SideFootPrint));
}

using ProfileRule = void (*)(Pass&);
constexpr ProfileRule kProfileRules[] = {
    profileName, shortName, shutterParameter, templateIntensityModes, macroSteps,
    parameters, intensityChannel, intensitySixteenBitConflict, footprint,
};

} // namespace

std::vector<ValidationFinding> validationFindings(const ZoKemProfile& profile, const ValidationInput& input) {
    Pass pass(profile, input);
    for (ProfileRule rule : kProfileRules) rule(pass);
    return std::move(pass.findings);
}

void nameMacroStepsAfterTheirParameters(ZoKemProfile& profile, const DmxBookkeeping& dmx) {
    const DmxBookkeeping::ChannelIndex channels(dmx);
    for (const MacroEntry& entry : macrosOf(profile)) {
        if (!entry.macro) continue;
        forEachStep(*entry.macro, [&](ZoKemStep& step, std::size_t) {
            const std::shared_ptr<ZoKemParam> p = channels.getParamWithDMXChannel(step.channel(), true);
            if (p && p->isParam()) step.setParam_name(p->param_name());
        });
    }
}
