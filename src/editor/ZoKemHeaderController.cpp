#include "editor/ZoKemHeaderController.h"

#include "editor/MyDocument.h"
#include "editor/ParamItem.h"
#include "model/ModelError.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemOptions.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemSettings.h"

using platform::Text;

namespace {

// The segment of a mode text: its integer value when it names a segment, else none.
int segmentOf(const Text& mode, int count) {
    if (mode.isNull()) return -1;
    const int v = mode.intValue();
    return v >= 0 && v < count ? v : -1;
}

enum Binding { kName, kOption, kShortName, kDmx, kBits, kType, kControl };

} // namespace

ZoKemHeaderController::ZoKemHeaderController()
    : name_(std::make_shared<TextFieldControl>("nameTextField")),
      option_(std::make_shared<TextFieldControl>("optionTextField")),
      shortName_(std::make_shared<TextFieldControl>("shortNameTextField")),
      dmx_(std::make_shared<TextFieldControl>("dmxTextField")) {
    led_.setHidden(true);
    dmx_->setEnabled(false);
    bits_.setEnabled(false);
    all_.setEnabled(false);
    led_.setEnabled(false);

    const auto delegate = [this](TextFieldControl& field) {
        if (doc_) doc_->controlTextDidChange(field);
    };
    for (TextFieldControl* f : {name_.get(), option_.get(), shortName_.get(), dmx_.get()}) f->setDelegate(delegate);

    // Bindings, in the order of the enumeration above.
    bindings_.emplace_back([this] { return profile_ ? profile_->name() : Text(); },
                           [this](const Text& v) { name_->setStringValue(v); });
    bindings_.emplace_back([this] { return profile_ ? profile_->option() : Text(); },
                           [this](const Text& v) { option_->setStringValue(v); });
    bindings_.emplace_back([this] { return profile_ ? profile_->short_name() : Text(); },
                           [this](const Text& v) { shortName_->setStringValue(v); });
    bindings_.emplace_back([this] { return intensity() ? intensity()->dmx_channel() : Text(); },
                           [this](const Text& v) { dmx_->setStringValue(v); });
    bindings_.emplace_back([this] { return intensity() ? intensity()->bits() : Text(); },
                           [this](const Text& v) { bits_.setSelectedSegment(segmentForBits(v)); });
    bindings_.emplace_back([this] { return intensity() ? intensity()->intensity_mode() : Text(); },
                           [this](const Text& v) { type_.setSelectedSegment(segmentOf(v, 5)); });
    bindings_.emplace_back([this] { return intensity() ? intensity()->control_mode() : Text(); },
                           [this](const Text& v) {
                               all_.setSelectedSegment(segmentOf(v, 2));
                               led_.setSelectedSegment(segmentOf(v, 2));
                           });

    // Profile texts: stored through the undoable setters, unless unchanged.
    for (const Binding key : {kName, kOption, kShortName})
        fieldFor(key).setAction([this, key](const Text& typed) { commitProfileText(key, typed); });
    dmx_->setAction([this](const Text& typed) {
        UserEdit edit(undoManager());
        if (ZoKemIntensityParam* p = intensity()) {
            Text value = typed;
            p->validateDmx_channel(value);
            if (!p->holdsChannel(value)) p->setDmx_channel(value);
        }
        bindings_[kDmx].show();
        afterUserEdit(nullptr);
    });

    // Choosing a segment stores the mode before the control's action runs; a click on the
    // segment already chosen stores nothing (the action runs all the same, and is a step only
    // when it changes the profile).
    type_.setAction([this](int segment) {
        UserEdit edit(undoManager());
        if (ZoKemIntensityParam* p = intensity()) {
            const Text mode = platform::stringWithInt(segment);
            if (!(mode == p->intensity_mode())) p->setIntensity_mode(mode);
        }
        selectIntensityType();
        afterUserEdit("Change Intensity Type");
    });
    for (SegmentsControl* control : {&all_, &led_})
        control->setAction([this](int segment) {
            UserEdit edit(undoManager());
            if (ZoKemIntensityParam* p = intensity()) {
                const Text mode = platform::stringWithInt(segment);
                if (!(mode == p->control_mode())) p->setControl_mode(mode);
            }
            selectControlType();
            afterUserEdit("Change Intensity Control");
        });
    bits_.setAction([this](int segment) { userChoseBits(segment); });
}

TextFieldControl& ZoKemHeaderController::fieldFor(int key) {
    return key == kName ? *name_ : key == kOption ? *option_ : *shortName_;
}

void ZoKemHeaderController::commitProfileText(int key, const Text& typed) {
    if (!profile_) return;
    UserEdit edit(undoManager());
    ZoKemProfile& p = *profile_;
    const Text& held = key == kName ? p.name() : key == kOption ? p.option() : p.short_name();
    if (!(typed == held)) {
        if (key == kName)
            p.setName(typed);
        else if (key == kOption)
            p.setOption(typed);
        else
            p.setShort_name(typed);
    }
    bindings_[static_cast<std::size_t>(key)].show();
    afterUserEdit(nullptr);
}

ZoKemIntensityParam* ZoKemHeaderController::intensity() const {
    return profile_ && profile_->mappings() ? profile_->mappings()->intensityParam().get() : nullptr;
}

platform::UndoManager* ZoKemHeaderController::undoManager() const { return doc_ ? doc_->undoManager() : nullptr; }

void ZoKemHeaderController::setProfile(ZoKemProfile* profile) {
    profile_ = profile;
    oldDMXValue_ = Text();
    settingsShown_ = false;
    for (ValueBinding& b : bindings_) b.show();
}

void ZoKemHeaderController::syncFromModel() {
    for (ValueBinding& b : bindings_) b.sync();
    showChannelField();
}

void ZoKemHeaderController::afterUserEdit(const char* actionName) {
    nameOpenUndoGroup(undoManager(), actionName);
    if (edited_)
        edited_();
    else
        syncFromModel();
}

void ZoKemHeaderController::setDmxControlEnabled(bool enabled) {
    dmxControlEnabled_ = enabled;
    dmx_->setEnabled(enabled);
    bits_.setEnabled(enabled);
}

void ZoKemHeaderController::setControlEnabled(bool enabled) {
    controlEnabled_ = enabled;
    all_.setEnabled(enabled);
    led_.setEnabled(enabled);
}

void ZoKemHeaderController::showModesForReplay() {
    if (isReplaying(undoManager())) {
        bindings_[kType].show();
        bindings_[kControl].show();
    }
    syncFromModel();
}

// --- intensity type and control --------------------------------------------------------------

void ZoKemHeaderController::selectIntensityType() {
    showModesForReplay();
    const int type = type_.selectedSegment();
    if (type == 2) {
        all_.setHidden(true);
        led_.setHidden(false);
    } else {
        all_.setHidden(false);
        led_.setHidden(true);
        if (type == 4 && controlEnabled_) {
            setControlEnabled(false);
            all_.setSelectedSegment(-1);
            // The intensity control holds what the control shows: none is chosen. A type with
            // a control chosen later then acts, and is saved and undone, as the window shows it.
            ZoKemIntensityParam* param = intensity();
            if (param && !isReplaying(undoManager()) && !(param->control_mode() == "-1"))
                param->setControl_mode(Text("-1"));
        }
        if (type != 4 && type != 2 && !controlEnabled_) setControlEnabled(true);
    }
    setIntensity();
}

namespace {

// The patch flags that the intensity type and control decide.
struct IntensityFlags {
    bool separateIntensity = false;
    bool colorAsIntensity = false;
    bool preheat = false;
    bool operator==(const IntensityFlags&) const = default;
};

IntensityFlags intensityFlagsOf(const ZoKemSettings* settings, const ZoKemOptions* options) {
    IntensityFlags flags;
    if (settings) {
        flags.separateIntensity = settings->separate_intensity();
        flags.colorAsIntensity = settings->color_as_intensity();
    }
    if (options) flags.preheat = options->preheat();
    return flags;
}

void setIntensityFlags(ZoKemSettings* settings, ZoKemOptions* options, const IntensityFlags& flags) {
    if (settings) {
        settings->setSeparate_intensity(flags.separateIntensity);
        settings->setColor_as_intensity(flags.colorAsIntensity);
    }
    if (options) options->setPreheat(flags.preheat);
}

// What an intensity type and control give: the flags, and the channel, which is the one the
// intensity had (no type chosen), the remembered one, or none ("0").
enum class IntensityChannel { Kept, Remembered, None };
struct IntensitySetting {
    IntensityFlags flags;
    IntensityChannel channel = IntensityChannel::Kept;
};

IntensitySetting intensitySettingOf(int type, int allSegment, int ledSegment) {
    IntensitySetting setting;
    if (type == 4) setting.channel = IntensityChannel::None;
    if (type < 0 || type > 3) return setting;
    // Types 0 to 3: the intensity on a channel of its own (the control's first segment), or given
    // by a flag and on none: a separate intensity, or for LED (type 2) the colours.
    setting.flags.preheat = type == 1;
    if ((type == 2 ? ledSegment : allSegment) == 0) {
        setting.channel = IntensityChannel::Remembered;
    } else {
        (type == 2 ? setting.flags.colorAsIntensity : setting.flags.separateIntensity) = true;
        setting.channel = IntensityChannel::None;
    }
    return setting;
}

} // namespace

void ZoKemHeaderController::setIntensity() {
    settingsShown_ = true;
    showModesForReplay();
    ZoKemIntensityParam* param = intensity();
    if (!param) return;
    ZoKemPatch* patch = profile_->patch().get();
    const std::shared_ptr<ZoKemSettings> settings = patch ? patch->settings() : nullptr;
    const std::shared_ptr<ZoKemOptions> options = patch ? patch->options() : nullptr;
    // While undoing or redoing, the step being replayed puts the channel and the flags back as
    // they were, and the controls only follow the restored modes: applying the modes anew would
    // choose again (the first free channel once a parameter has taken the remembered one, other
    // flags than those of a profile whose flags its modes do not describe).
    const bool replaying = isReplaying(undoManager());
    setDmxControlEnabled(true);
    bits_.setSelectedSegment(param->is16Bit() ? 1 : 0);

    // Remember the channel while the intensity has one; a channel that a parameter has taken
    // meanwhile gives way to the first free one.
    if (!param->holdsChannel(Text("0"))) oldDMXValue_ = param->dmx_channel();
    if (!replaying && oldDMXValue_.present() && !isOldIntensityDMXStillValid())
        oldDMXValue_ = doc_ ? doc_->nextAvailableDmxAddressAfter(Text()) : Text("1");

    const int type = type_.selectedSegment();
    if (type == 2) setControlEnabled(true);
    const IntensitySetting setting = intensitySettingOf(type, all_.selectedSegment(), led_.selectedSegment());
    if (setting.channel == IntensityChannel::None) {
        bits_.setSelectedSegment(-1);
        setDmxControlEnabled(false);
    }
    if (replaying) return;

    // What changes is part of the user's step: its undo puts back exactly what was there.
    const Text newChannel = setting.channel == IntensityChannel::Remembered ? oldDMXValue_ : Text("0");
    if (setting.channel != IntensityChannel::Kept && !param->holdsChannel(newChannel)) param->setDmx_channel(newChannel);
    const IntensityFlags before = intensityFlagsOf(settings.get(), options.get());
    if (setting.flags != before) {
        setIntensityFlags(settings.get(), options.get(), setting.flags);
        platform::registerStateRestore(
            undoManager(), before, [settings, options] { return intensityFlagsOf(settings.get(), options.get()); },
            [settings, options](const IntensityFlags& f) { setIntensityFlags(settings.get(), options.get(), f); });
    }
}

void ZoKemHeaderController::showIntensitySettings() {
    settingsShown_ = true;
    syncFromModel();
    const int type = type_.selectedSegment();
    all_.setHidden(type == 2);
    led_.setHidden(type != 2);
    setControlEnabled(type != 4);
    ZoKemIntensityParam* param = intensity();
    oldDMXValue_ = param && !param->holdsChannel(Text("0")) ? param->dmx_channel() : Text();
}

void ZoKemHeaderController::showChannelField() {
    ZoKemIntensityParam* param = intensity();
    if (!param || !settingsShown_) return;
    // The intensity has a channel of its own by its settings, or by the channel it holds: the
    // field shows it and can be edited, as the user would expect of a channel the profile holds
    // (one whose stored settings give it none keeps it until the user chooses a setting).
    const IntensitySetting setting =
        intensitySettingOf(type_.selectedSegment(), all_.selectedSegment(), led_.selectedSegment());
    const bool channelField = !param->holdsChannel(Text("0")) || setting.channel != IntensityChannel::None;
    setDmxControlEnabled(channelField);
    bits_.setSelectedSegment(!channelField ? -1 : param->is16Bit() ? 1 : 0);
}

void ZoKemHeaderController::deselectSegments() {
    settingsShown_ = false;
    type_.setSelectedSegment(-1);
    all_.setSelectedSegment(-1);
    led_.setSelectedSegment(-1);
    if (ZoKemIntensityParam* param = intensity()) {
        param->setIntensity_mode(Text("-1"));
        param->setControl_mode(Text("-1"));
    }
}

bool ZoKemHeaderController::isOldIntensityDMXStillValid() const {
    if (!profile_ || !profile_->mappings()) return true;
    for (const auto& p : profile_->mappings()->params())
        if (p && p->dmx_channel().isEqualTo(oldDMXValue_)) return false;
    return true;
}

void ZoKemHeaderController::testSave() {
    if (!doc_) return;
    doc_->preSaveValidations();
    doc_->preSaveProfileCompletion();
}

// --- bit depth -------------------------------------------------------------------------------

void ZoKemHeaderController::userChoseBits(int segment) {
    ZoKemIntensityParam* param = intensity();
    if (!param) return;
    UserEdit edit(undoManager());
    Text bits(segment == 1 ? "16" : "8");
    if (!(bits == param->bits())) {
        // The 16-bit rule: a refusal is presented and the depth stays as it was.
        ModelError error;
        if (param->validateBits(bits, &error)) {
            param->setBits(bits);
        } else if (doc_) {
            EditorError::UserInfo info;
            info.localizedDescription = error.localizedDescription;
            info.recoverySuggestion = error.recoverySuggestion;
            doc_->presentError(std::make_shared<EditorError>(error.domain, error.code, std::move(info)));
        }
    }
    bindings_[kBits].show();
    afterUserEdit("Change Bit Depth");
}
