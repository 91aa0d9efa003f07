// The document's work before saving: completing the profile, validating it, and presenting and
// painting the fields of a failed validation.

#include <algorithm>
#include <climits>
#include <set>
#include <typeinfo>

#include "editor/MyDocument.h"
#include "model/ZoKemButton.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemError.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMacroObject.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemRepresentation.h"
#include "model/ZoKemShortcut.h"
#include "model/ZoKemStep.h"
#include "platform/Numbers.h"
#include "platform/XMLDate.h"

using platform::Text;

namespace {

// A parameter without a channel (absent or empty), as a message names it in place of "DMX Channel
// %@": by its name when it has one, so that no message reads "(null)" or an empty channel.
std::string withoutChannel(const ZoKemParam& p) {
    if (p.param_name().empty()) return "a parameter without a DMX channel";
    return "parameter " + p.param_name().str() + " without a DMX channel";
}

// Whether the mapping has a parameter (the intensity included) of that name.
bool hasParamNamed(const ZoKemMapping* mapping, const Text& name) {
    if (!mapping) return false;
    for (const auto& p : mapping->params())
        if (p && p->param_name().isEqualTo(name)) return true;
    return mapping->intensityParam() && mapping->intensityParam()->param_name().isEqualTo(name);
}

// The number of characters of a UTF-8 text (continuation bytes do not count).
std::size_t characterCount(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The integer value of a shortcut's select; 0 without a shortcut.
int selectValue(const std::shared_ptr<ZoKemShortcut>& shortcut) {
    return shortcut ? shortcut->select().intValue() : 0;
}

// A shutter shortcut whose select is not the empty text (an absent select or shortcut counts).
bool hasShutterValue(const std::shared_ptr<ZoKemShortcut>& shortcut) {
    return !(shortcut && shortcut->select().present() && shortcut->select().empty());
}

// What a validation pass collects.
struct Failures {
    std::vector<std::string> messages;
    std::vector<ZoKemTextFieldRef> fields;

    void add(std::string message) { messages.push_back(std::move(message)); }
    // A field that does not exist (no window, no row) is left out.
    void mark(const ZoKemTextFieldRef& field) {
        if (field) fields.push_back(field);
    }
};

template <class Pane, class Getter>
ZoKemTextFieldRef fieldOf(const Pane* pane, Getter getter) {
    return pane ? (pane->*getter)() : nullptr;
}

void paint(const ZoKemTextFieldRef& field, const EditorColor& color) {
    if (field) field->setBackgroundColor(color);
}

} // namespace

// --- completion ------------------------------------------------------------------------------

bool MyDocument::preSaveProfileCompletion() {
    // A completion that fails part-way answers false: the profile is not fit to be saved.
    return containedOr("preSaveProfileCompletion", false, [&] { return completeProfile(); });
}

bool MyDocument::completeProfile() {
    // End field editing, so that the text being typed reaches the model.
    if (outlets_.window) outlets_.window->makeFirstResponder();

    ZoKemProfile& profile = *profile_;
    ZoKemMapping* mapping = profile.mappings().get();
    const std::shared_ptr<ZoKemParam> pan = mapping ? mapping->panParam() : nullptr;
    const std::shared_ptr<ZoKemParam> tilt = mapping ? mapping->tiltParam() : nullptr;

    // Fixture type, from the 3D model and the focus parameters.
    const long long listIndex = profile.info_3d() ? profile.info_3d()->listIndex().value() : 0;
    const char* type = "no_focus";
    if (listIndex == 0 || listIndex == 1)
        type = "moving_head";
    else if (listIndex == 3 || pan || tilt)
        type = "moving_mirror";
    profile.setType(Text(type));

    // A pan without a tilt, or a tilt without a pan, gets its partner.
    if (mapping && static_cast<bool>(pan) != static_cast<bool>(tilt)) {
        const Text name(pan ? "Tilt" : "Pan");
        auto partner = ZoKemElementObject::create<ZoKemParam>(mapping);
        partner->setParam_name(name);
        partner->setShort_label(name);
        partner->setDmx_channel(Text("0"));
        partner->setHome_value(Text());
        partner->createReferencedEncoder();
        mapping->insertObjectInParamsAtIndex(partner, 0);
    }

    // The buttons that run the macros, for the macros that have something to run.
    ZoKemRepresentation* representations = profile.representations().get();
    const ZoKemControlMacros* macros = profile.control_macros().get();
    if (representations && macros) {
        const std::pair<std::shared_ptr<ZoKemMacroValue>, const char*> macroButtons[] = {
            {macros->resetMacro(), "reset"}, {macros->strikeMacro(), "lamp_strike"}, {macros->douseMacro(), "lamp_douse"}};
        for (const auto& [macro, buttonName] : macroButtons) {
            if (!macro) continue;
            auto button = ZoKemElementObject::create<ZoKemButton>(representations);
            button->setValue_id(macro->elementID());
            button->setName(Text(buttonName));
            const auto& buttons = representations->buttons();
            const bool present = std::any_of(buttons.begin(), buttons.end(),
                                             [&](const auto& b) { return b && b->isEqual(*button); });
            if (!present && macro->countOfMacroObjects() > 0)
                representations->insertObjectInButtonsAtIndex(button, representations->countOfButtons());
        }
    }

    // The chronicle records this save.
    if (ZoKemChronicle* chronicle = profile.chronicle().get()) {
        chronicle->addEditsObject();
        chronicle->setMod_date(Text(platform::currentDateInXMLFormat()));
    }

    // A new profile based on a sanctioned one uses built-in resources only.
    if (profile.isBasicProfile() && newFromTemplate_) {
        if (ZoKemPatch* patch = profile.patch().get(); patch && !patch->isBasicIcon())
            patch->setIconNoUndo(Text("Object.svg"));
        if (ZoKemInfo3D* info3d = profile.info_3d().get(); info3d && !info3d->isBasic3dModel())
            info3d->setListIndexNoUndo(platform::Number::make(4));
        if (ZoKemIntensityParam* intensity = mapping ? mapping->intensityParam().get() : nullptr) {
            const Text& label = intensity->short_label();
            if (label.isNull() || label == "(null)") intensity->setShort_labelNoUndo(Text("Ints"));
        }
        if (profile.tags().present()) profile.setTags(Text());
    }
    return true;
}

// --- validation ------------------------------------------------------------------------------

void MyDocument::setTextFieldsToColor(const EditorColor& color) {
    contained("setTextFieldsToColor", [&] { paintTextFields(color); });
}

void MyDocument::paintTextFields(const EditorColor& color) {
    if (const ZoKemHeaderControllerInterface* header = outlets_.headerController) {
        paint(header->nameTextField(), color);
        paint(header->shortNameTextField(), color);
        paint(header->dmxTextField(), color);
    }
    if (const ZoKemSideControllerInterface* side = outlets_.sideController) {
        paint(side->shutterDMXField(), color);
        paint(side->shutterOpenValueField(), color);
        paint(side->shutterClosedValueField(), color);
        paint(side->dmxFootPrintTextField(), color);
    }
    if (const ZoKemParamControllerInterface* params = outlets_.paramController) {
        for (const ZoKemParamItemInterface* row : params->paramItems()) {
            if (!row) continue;
            paint(row->dmxTextField(), color);
            paint(row->homeTextField(), color);
            paint(row->topShortcutValueTextField(), color);
            paint(row->bottomShortcutValueTextField(), color);
            paint(row->labelTextField(), color);
        }
    }
}

std::shared_ptr<ZoKemValidationError> MyDocument::preSaveValidations() {
    try {
        return validateProfile();
    } catch (const std::exception& e) {
        noteFailure("preSaveValidations", e.what());
    } catch (...) {
        noteFailure("preSaveValidations", "unknown failure");
    }
    // A profile that could not be checked is not saved: the failure is the one message.
    return std::make_shared<ZoKemValidationError>(std::vector<std::string>{"The profile could not be checked: " + lastError_},
                                                  std::vector<ZoKemTextFieldRef>{});
}

std::shared_ptr<ZoKemValidationError> MyDocument::validateProfile() {
    setTextFieldsToColor(EditorColor::whiteColor());
    // Macro cells painted by an earlier pass are not in that list: they start white as well.
    if (ZoKemSideControllerInterface* pane = outlets_.sideController)
        for (ZoKemMacroTableInterface* table : {pane->douseTable(), pane->startTable(), pane->resetTable()})
            if (table) table->resetPaintedCells();

    const ZoKemProfile& profile = *profile_;
    const ZoKemHeaderControllerInterface* header = outlets_.headerController;
    const ZoKemSideControllerInterface* side = outlets_.sideController;
    const ZoKemMapping* mapping = profile.mappings().get();
    const std::shared_ptr<ZoKemIntensityParam> intensity = mapping ? mapping->intensityParam() : nullptr;
    Failures out;

    // Profile names.
    if (profile.name().isNull()) {
        out.mark(fieldOf(header, &ZoKemHeaderControllerInterface::nameTextField));
        out.add("No profile name specified");
    }
    if (profile.short_name().isNull()) {
        out.mark(fieldOf(header, &ZoKemHeaderControllerInterface::shortNameTextField));
        out.add("No short name specified");
    }

    // Shutter and template.
    if (profile.isBasicProfile()) {
        const std::shared_ptr<ZoKemParam> shutter = mapping ? mapping->shutterParam() : nullptr;
        if (shutter) {
            if (!shutter->isParam()) {
                out.mark(fieldOf(side, &ZoKemSideControllerInterface::shutterDMXField));
                out.add("Shutter parameter cannot be a reference");
            }
        } else if (mapping && (hasShutterValue(mapping->shutterOpenShortcut()) ||
                               hasShutterValue(mapping->shutterClosedShortcut()))) {
            const ZoKemTextFieldRef field = fieldOf(side, &ZoKemSideControllerInterface::shutterDMXField);
            out.mark(field);
            const Text typed = field ? field->stringValue() : Text("");
            if (typed.empty())
                out.add("No shutter parameter specified");
            else
                out.add("Shutter parameter at channel " + typed.str() + ", doesn't exist");
        }
        if (newFromTemplate_ && intensity) {
            if (intensity->intensity_mode().intValue() < 0)
                out.add("No Intensity mode selected");
            else if (intensity->control_mode().intValue() < 0)
                out.add("No Intensity control mode selected");
        }
    }

    // Macros: every step names a parameter on its channel, within that parameter's range.
    if (const ZoKemControlMacros* macros = profile.control_macros().get()) {
        struct MacroCheck {
            std::shared_ptr<ZoKemMacroValue> macro;
            const char* name;
            ZoKemMacroTableInterface* table;
        };
        const MacroCheck checks[] = {
            {macros->douseMacro(), "Lamp Douse macro", side ? side->douseTable() : nullptr},
            {macros->strikeMacro(), "Lamp Start macro", side ? side->startTable() : nullptr},
            {macros->resetMacro(), "Fixture Reset macro", side ? side->resetTable() : nullptr},
        };
        for (const MacroCheck& check : checks) {
            if (!check.macro) continue;
            const std::string macroName = check.name;
            // Steps that name a parameter no parameter has, instead of a channel, are reported
            // once per name.
            std::set<std::string> undefinedChannels, undefinedNames, referenceChannels;
            bool reported16 = false, reported8 = false;
            const auto objects = check.macro->macroObjects();  // a copy: steps are only renamed below
            for (std::size_t k = 0; k < objects.size(); ++k) {
                auto* step = objects[k] && objects[k]->isStep() ? dynamic_cast<ZoKemStep*>(objects[k].get()) : nullptr;
                if (!step) continue;
                const Text channel = step->channel();
                const auto cell = [&] {
                    return check.table && k <= static_cast<std::size_t>(INT_MAX)
                               ? check.table->preparedCellAtColumn(1, static_cast<int>(k))
                               : nullptr;
                };
                const std::shared_ptr<ZoKemParam> p = getParamWithDMXChannel(channel, true);
                if (p && p->isParam()) {
                    step->setParam_name(p->param_name());
                } else if (p) {
                    if (referenceChannels.insert(channel.str()).second) {
                        out.mark(cell());
                        out.add("Macro cannot be reference, channel " + channel.str() + " in " + macroName);
                    }
                } else if (!channel.empty()) {
                    if (undefinedChannels.insert(channel.str()).second) {
                        out.mark(cell());
                        out.add("Parameter not defined for channel " + channel.str() + " in " + macroName);
                    }
                } else if (const Text name = step->param_name(); undefinedNames.insert(name.str()).second) {
                    // The step's channel is looked up by its parameter name: no parameter of that
                    // name, or one without a channel.
                    out.mark(cell());
                    if (name.empty())
                        out.add("Parameter not defined for a step without channel or parameter name in " + macroName);
                    else if (hasParamNamed(mapping, name))
                        out.add("Parameter " + name.str() + " in " + macroName + " has no DMX channel");
                    else
                        out.add("Parameter " + name.str() + " not defined in " + macroName);
                }
                const int value = step->value().intValue();
                if (p && p->is16Bit() && value > 65535 && !reported16) {
                    reported16 = true;
                    out.add(macroName + " action value > 65535 for 16bit param");
                } else if (p && !p->is16Bit() && value > 255 && !reported8) {
                    reported8 = true;
                    out.add(macroName + " action value > 255 for 8bit param");
                }
            }
        }
    }

    // Parameters.
    if (mapping) {
        bool reported16BitConflict = false, reportedNoChannel = false, reportedOver512 = false;
        std::set<std::string> reportedSharedChannels;
        const auto params = mapping->params();
        for (const auto& param : params) {
            if (!param) continue;
            const ZoKemParam& p = *param;
            const ZoKemParamItemInterface* row = getCollectionViewItemRepresentingParam(p);
            const ZoKemTextFieldRef dmxField = fieldOf(row, &ZoKemParamItemInterface::dmxTextField);
            const ZoKemTextFieldRef labelField = fieldOf(row, &ZoKemParamItemInterface::labelTextField);
            const std::string& channelText = p.dmx_channel().str();
            const bool hasChannel = !p.dmx_channel().empty();
            const int channel = p.dmxChannelInt();

            if (p.param_name().isNull())
                out.add(hasChannel ? "No parameter specified on DMX Channel " + channelText
                                   : "No parameter specified on " + withoutChannel(p));
            if (profile.isBasicProfile() && p.short_label().isNull()) {
                out.mark(labelField);
                out.add(hasChannel ? "No label on parameter with DMX Channel " + channelText
                                   : "No label on " + withoutChannel(p));
            }
            if (p.is16Bit() && channel < INT_MAX && getParamWithIntDMXChannel(channel + 1, true)) {
                out.mark(dmxField);
                if (!reported16BitConflict) out.add("One or more 16 bit dmx conflicts");
                reported16BitConflict = true;
            }
            if (!reportedSharedChannels.count(p.dmx_channel().str())) {
                const ZoKemDmxBookkeeping::ParamList others = getParamsWithSameDmxChanAs(p);
                if (!others.empty()) {
                    reportedSharedChannels.insert(p.dmx_channel().str());
                    out.mark(dmxField);
                    out.add("Multiple parameters with dmx channel " + channelText);
                    for (const auto& other : others) {
                        const ZoKemParam& o = *other;
                        if (typeid(o) == typeid(ZoKemIntensityParam))
                            out.mark(fieldOf(header, &ZoKemHeaderControllerInterface::dmxTextField));
                        else
                            out.mark(fieldOf(getCollectionViewItemRepresentingParam(o),
                                             &ZoKemParamItemInterface::dmxTextField));
                    }
                }
            }
            if (characterCount(p.short_label().str()) > 7) {
                out.mark(labelField);
                out.add("Param label longer than 7 characters");
            }
            if (p.dmx_channel().isNull()) {
                if (!reportedNoChannel) out.add("DMX channel not specified on one or more parameters");
                reportedNoChannel = true;
                out.mark(dmxField);
            }
            if (channel > 512) {
                if (!reportedOver512) out.add("One or more dmx channel greater than 512");
                reportedOver512 = true;
                out.mark(dmxField);
            }
            if (channel == 512 && p.is16Bit()) {
                out.add("Param @ chan 512 cannot be 16bits");
                out.mark(dmxField);
            }

            const std::shared_ptr<ZoKemLinearRange>& range = p.linear_range();
            const int top = range ? selectValue(range->topShortcut()) : 0;
            const int bottom = range ? selectValue(range->bottomShortcut()) : 0;
            const int home = p.home_value().intValue();
            const bool wide = p.is16Bit();
            const int limit = wide ? 65535 : 255;
            const std::string bitsText = wide ? "16bit" : "8bit";
            std::string prefix = bitsText + " param on chan " + channelText;
            if (!hasChannel)
                prefix = p.param_name().empty() ? bitsText + " param without a DMX channel"
                                                : bitsText + " param " + p.param_name().str() + " without a DMX channel";
            const std::string suffix = " value > " + platform::formatInt(limit);
            if (top > limit) {
                out.add(prefix + ", top shortcut" + suffix);
                out.mark(fieldOf(row, &ZoKemParamItemInterface::topShortcutValueTextField));
            }
            if (bottom > limit) {
                out.add(prefix + ", bottom shortcut" + suffix);
                out.mark(fieldOf(row, &ZoKemParamItemInterface::bottomShortcutValueTextField));
            }
            if (home > limit) {
                out.add(prefix + ", home" + suffix);
                out.mark(fieldOf(row, &ZoKemParamItemInterface::homeTextField));
            }
        }
    }

    // Intensity and footprint.
    if (intensity) {
        const ZoKemTextFieldRef intensityField = fieldOf(header, &ZoKemHeaderControllerInterface::dmxTextField);
        if (intensity->dmx_channel().empty() && intensity->intensity_mode().intValue() != 4 &&
            intensity->control_mode().intValue() != 1) {
            out.mark(intensityField);
            out.add("Intensity dmx required with current settings");
        }
        const int channel = intensity->dmxChannelInt();
        if (intensity->is16Bit() && channel < INT_MAX && getParamWithIntDMXChannel(channel + 1, true)) {
            out.mark(intensityField);
            out.add("16 bit dmx conflicts on Intensity Parameter");
        }
    }
    if (mapping && overrideDmxAutoSet()) {
        const int highest = maxDmxChannel();
        if (mapping->number_of_dmx_channels().intValue() < highest) {
            out.mark(fieldOf(side, &ZoKemSideControllerInterface::dmxFootPrintTextField));
            out.add("Max dmx channel value invaid, min valid value is " + platform::formatInt(highest));
        }
    }

    if (out.messages.empty()) return nullptr;
    return std::make_shared<ZoKemValidationError>(std::move(out.messages), std::move(out.fields));
}

// --- presenting a failed validation ----------------------------------------------------------

std::shared_ptr<EditorError> MyDocument::willPresentError(const std::shared_ptr<EditorError>& error) {
    if (!error || error->domain() != kZoKemCocoaErrorDomain || error->code() != kZoKemSaveValidationErrorCode)
        return error;
    EditorError::UserInfo info = error->userInfo();
    info.localizedDescription = "Cannot save the file. \n";
    info.recoveryOptions = {"Cancel", "Ok"};
    info.recoveryAttempter = this;
    return std::make_shared<EditorError>(error->domain(), error->code(), std::move(info));
}

bool MyDocument::attemptRecoveryFromError(const EditorError& error, int /*optionIndex*/) {
    contained("attemptRecoveryFromError", [&] {
        for (const auto& field : error.userInfo().textFieldArray) paint(field, EditorColor::errorColor());
    });
    return false;
}

void MyDocument::presentError(const std::shared_ptr<EditorError>& error) {
    contained("presentError", [&] { presentErrorSheet(error); });
}

void MyDocument::presentErrorSheet(const std::shared_ptr<EditorError>& error) {
    const std::shared_ptr<EditorError> presented = willPresentError(error);
    if (!presented || !outlets_.window) return;
    platform::Alert alert;
    alert.message = presented->localizedDescription();
    alert.informativeText = presented->localizedRecoverySuggestion();
    const std::vector<std::string> options = presented->localizedRecoveryOptions();
    alert.defaultButton = options.empty() ? std::string("OK") : options[0];
    if (options.size() > 1) alert.alternateButton = options[1];
    if (options.size() > 2) alert.otherButton = options[2];
    outlets_.window->beginSheet(alert, [presented](int code) {
        MyDocument* attempter = presented->userInfo().recoveryAttempter;
        if (!attempter) return;
        const int optionIndex = code == 1 ? 0 : code == 0 ? 1 : 2;
        attempter->attemptRecoveryFromError(*presented, optionIndex);
    });
}

void MyDocument::controlTextDidChange(ZoKemTextFieldInterface& field) {
    contained("controlTextDidChange", [&] {
        if (field.backgroundColor() == EditorColor::errorColor()) field.setBackgroundColor(EditorColor::whiteColor());
    });
}
