#include "editor/ParamItem.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "editor/MyDocument.h"
#include "editor/ValueTransformers.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemEncoderDefault.h"
#include "model/ModelError.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemRepresentation.h"
#include "model/SensitivityTables.h"
#include "model/ZoKemShortcut.h"

using platform::Text;
using Tables = SensitivityTables;

namespace {

// The value under a key of a table row, or absent.
Text rowValue(const ParamDefaultsRow* row, const char* key) {
    if (!row) return Text();
    const auto it = row->find(key);
    return it == row->end() ? Text() : it->second;
}

// The menu shared by all rows.
const std::shared_ptr<const Menu>& paramsMenu() {
    static const auto menu = std::make_shared<const Menu>(ParamItem::createParamsMenu());
    return menu;
}

// Hashes strings and string views alike, for look-ups by view without making a string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

// Parameter name -> the index of its entry in the rows' menu. Every row looks up every name in
// use whenever the names in use change, so this is a hash table.
int menuIndexForParamName(std::string_view name) {
    static const auto indexes = [] {
        std::unordered_map<std::string, int, NameHash, std::equal_to<>> out;
        for (const auto& [title, row] : ZoKemCommon::paramDefaultsDictionary()) {
            const auto it = row.find(kemParamNameKey);
            if (it != row.end() && it->second.present()) out.emplace(it->second.str(), paramsMenu()->indexOfItemWithTitle(title));
        }
        return out;
    }();
    const auto it = indexes.find(name);
    return it == indexes.end() ? -1 : it->second;
}

// The menu indexes of the names in use in the document. Every row of the document asks for them
// when the names in use change: they are worked out once for all the rows.
const std::vector<int>& assignedMenuIndexes(MyDocument& doc) {
    static std::uint64_t generation = 0;
    static std::vector<int> indexes;
    const std::set<std::string>& names = doc.assignedParams();
    if (doc.assignedParamsGeneration() != generation) {
        generation = doc.assignedParamsGeneration();
        indexes.clear();
        for (const std::string& name : names)
            if (const int index = menuIndexForParamName(name); index >= 0) indexes.push_back(index);
    }
    return indexes;
}

// Parameter name -> menu title, over the parameter-defaults table.
const std::map<std::string, std::string, std::less<>>& titlesByName() {
    static const auto titles = [] {
        std::map<std::string, std::string, std::less<>> out;
        for (const auto& [title, row] : ZoKemCommon::paramDefaultsDictionary()) {
            const Text name = rowValue(&row, kemParamNameKey);
            if (name.present()) out.emplace(name.str(), title);
        }
        return out;
    }();
    return titles;
}

int bitsOf(const ZoKemParam& param) { return param.bits().intValue(); }

// A parameter's linear range and encoder with what they hold, and the encoders of the profile:
// what giving a reference entry its encoder changes.
struct EncoderState {
    std::shared_ptr<ZoKemParam> param;
    std::shared_ptr<ZoKemLinearRange> range;
    std::vector<std::shared_ptr<ZoKemShortcut>> shortcuts;
    std::shared_ptr<ZoKemEncoder> encoder;
    std::vector<std::shared_ptr<ZoKemEncoderDefault>> defaults;
    std::shared_ptr<ZoKemRepresentation> representations;
    std::vector<std::shared_ptr<ZoKemEncoder>> encoders;
    bool operator==(const EncoderState&) const = default;
};

EncoderState encoderStateOf(const std::shared_ptr<ZoKemParam>& param) {
    EncoderState state;
    state.param = param;
    state.range = param->linear_range();
    if (state.range) state.shortcuts = state.range->shortcuts();
    state.encoder = param->encoder();
    if (state.encoder) state.defaults = state.encoder->defaults();
    state.representations = param->profile()->representations();
    if (state.representations) state.encoders = state.representations->encoders();
    return state;
}

void setEncoderState(const EncoderState& state) {
    state.param->setLinear_range(state.range);
    if (state.range) state.range->shortcuts() = state.shortcuts;
    state.param->setEncoder(state.encoder);
    if (state.encoder) state.encoder->defaults() = state.defaults;
    if (state.representations) state.representations->encoders() = state.encoders;
}

// Where a value that a field of the row edits is held: the parameter itself, or the top or the
// bottom shortcut of its linear range (none while the range has no such shortcut).
ZoKemParam* itself(ZoKemParam& param) { return &param; }
ZoKemShortcut* topShortcutOf(ZoKemParam& param) {
    return param.linear_range() ? param.linear_range()->topShortcut().get() : nullptr;
}
ZoKemShortcut* bottomShortcutOf(ZoKemParam& param) {
    return param.linear_range() ? param.linear_range()->bottomShortcut().get() : nullptr;
}

// A text field of the row and the value of the parameter it edits.
struct FieldRule {
    const char* name;  // the outlet name
    // The value the field shows; absent when its holder is missing.
    Text (*read)(ZoKemParam& param);
    // Validates the typed text (a bad text gives way to the value held) and stores it through the
    // undoable setter, unless it is what is held already (ending an edit without a change is no
    // edit). True when it was stored.
    bool (*commit)(ZoKemParam& param, Text& typed);
};

template <auto holderOf, auto get, auto validate, auto set>
constexpr FieldRule fieldRule(const char* name) {
    return {name,
            [](ZoKemParam& param) {
                const auto* holder = holderOf(param);
                return holder ? Text((holder->*get)()) : Text();
            },
            [](ZoKemParam& param, Text& typed) {
                auto* holder = holderOf(param);
                if (!holder) return false;
                (holder->*validate)(typed);
                if (typed == (holder->*get)()) return false;
                (holder->*set)(typed);
                return true;
            }};
}

// A shortcut value field: the select validated as any, then taken as the file will hold it. An
// emptied field stands for "0", the value an empty select is written as, so that clearing a field
// that holds 0 changes nothing, and the field shows what the save writes.
template <auto holderOf>
constexpr FieldRule shortcutFieldRule(const char* name) {
    return {name,
            [](ZoKemParam& param) {
                const ZoKemShortcut* shortcut = holderOf(param);
                return shortcut ? shortcut->select() : Text();
            },
            [](ZoKemParam& param, Text& typed) {
                ZoKemShortcut* shortcut = holderOf(param);
                if (!shortcut) return false;
                shortcut->validateSelect(typed);
                typed = ZoKemShortcut::writtenSelect(typed);
                if (typed == ZoKemShortcut::writtenSelect(shortcut->select())) return false;
                shortcut->setSelect(typed);
                return true;
            }};
}

// What the bit-depth binding reads for a reference entry, before the depth it holds.
constexpr std::string_view kReferenceBits = "None|";

// The row's text fields, in the order of their bindings.
enum FieldIndex : std::size_t { kDmxField, kHomeField, kTopField, kBottomField, kLabelField, kFieldCount };
constexpr FieldRule kFieldRules[kFieldCount] = {
    fieldRule<itself, &ZoKemParam::dmx_channel, &ZoKemParam::validateDmx_channel, &ZoKemParam::setDmx_channel>(
        "dmxTextField"),
    fieldRule<itself, &ZoKemParam::home_value, &ZoKemParam::validateHome_value, &ZoKemParam::setHome_value>(
        "homeTextField"),
    shortcutFieldRule<topShortcutOf>("topShortcutValueTextField"),
    shortcutFieldRule<bottomShortcutOf>("bottomShortcutValueTextField"),
    fieldRule<itself, &ZoKemParam::short_label, &ZoKemParam::validateShort_label, &ZoKemParam::setShort_label>(
        "labelTextField"),
};

std::shared_ptr<TextFieldControl> makeField(FieldIndex index) {
    return std::make_shared<TextFieldControl>(kFieldRules[index].name);
}

} // namespace

int segmentForBits(const Text& bits) { return BitTransformer().transformedValue(TransformerValue::text(bits)).intValue(); }

ParamItem::ParamItem()
    : dmx_(makeField(kDmxField)), home_(makeField(kHomeField)), top_(makeField(kTopField)),
      bottom_(makeField(kBottomField)), label_(makeField(kLabelField)) {
    stepper_.setMaxValue(6);
    slider_.setMaxValue(6);
    wireControls();
}

ParamItem::~ParamItem() {
    if (observation_) platform::NotificationCenter::defaultCenter().removeObserver(observation_);
}

void ParamItem::setMyDoc(MyDocument* document) {
    if (document == doc_) return;
    doc_ = document;
    if (param_) observeDocument();
}

void ParamItem::observeDocument() {
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    if (observation_) {
        center.removeObserver(observation_);
        observation_ = 0;
    }
    if (!doc_) return;
    observation_ = center.addObserver(kemParamSelectionChangeNotification, doc_,
                                      [this](const platform::Notification& n) { handleSelectionChange(n); });
    if (popUp_.indexOfSelectedItem() >= 0) doc_->assignedParams();
}

platform::UndoManager* ParamItem::undoManager() {
    MyDocument* doc = myDoc();
    return doc ? doc->undoManager() : nullptr;
}

// --- controls and bindings -------------------------------------------------------------------

void ParamItem::wireControls() {
    const auto delegate = [this](TextFieldControl& field) {
        if (MyDocument* doc = myDoc()) doc->controlTextDidChange(field);
    };
    home_->setPartialCheck([this](const std::string& s) { return homeFormatter_.isPartialStringValid(s); });
    label_->setPartialCheck([this](const std::string& s) { return labelFormatter_.isPartialStringValid(s); });

    // The fields follow their values of the parameter (order: the text fields, bits,
    // sensitivity, home limit). Each commit goes through the field's rule; a refused text gives
    // way to the value held.
    TextFieldControl* const fields[kFieldCount] = {dmx_.get(), home_.get(), top_.get(), bottom_.get(), label_.get()};
    bindings_.reserve(kFieldCount + 4);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        TextFieldControl* field = fields[i];
        field->setDelegate(delegate);
        bindings_.emplace_back([this, i] { return param_ ? kFieldRules[i].read(*param_) : Text(); },
                               [field](const Text& v) { field->setStringValue(v); });
        // Captures no more than a std::function holds without allocating.
        field->setAction([this, i](const Text& typed) {
            if (!param_) return;
            UserEdit edit(undoManager());
            Text value = typed;
            const bool stored = kFieldRules[i].commit(*param_, value);
            if (stored && i == kLabelField) shortLabelManuallyEdited();
            bindings_[i].show();
            afterUserEdit(nullptr);
        });
    }
    // The selector shows the bit depth. A reference entry ("None") shows none when it becomes one
    // or is shown first; the depth it holds for a name chosen later is shown once it changes (a
    // click, or the undo or redo of one), so that the selector never shows a depth it does not
    // hold.
    bindings_.emplace_back(
        [this] {
            return !param_ ? Text() : param_->isParam() ? param_->bits() : Text(std::string(kReferenceBits) + param_->bits().str());
        },
        [this](const Text& v) {
            const auto referenceBits = [](const Text& shown) -> std::optional<Text> {
                if (!shown.view().starts_with(kReferenceBits)) return std::nullopt;
                return Text(std::string(shown.view().substr(kReferenceBits.size())));
            };
            const std::optional<Text> reference = referenceBits(v);
            if (!reference)
                bits_.setSelectedSegment(segmentForBits(v));
            else
                bits_.setSelectedSegment(referenceBits(shownBits_) ? segmentForBits(*reference) : -1);
            shownBits_ = v;
        });
    bindings_.emplace_back(
        [this] { return param_ ? Text(param_->sensitivity().str() + "|" + param_->bits().str()) : Text(); },
        [this](const Text&) { showSensitivity(); });
    // The home field takes values up to the bit depth's highest.
    bindings_.emplace_back([this] { return param_ ? param_->bits() : Text(); },
                           [this](const Text& bits) { homeFormatter_.setMaxValue(bits == "16" ? 65535 : 255); });
    // A reference entry ("None") is written with its label and channel alone, and a name chosen
    // for it later gets that name's shortcut values and sensitivity: while it is one, those
    // controls take no input, so that no edit changes what neither the file nor a later name
    // keeps. (Its home value and bit depth go on to the name chosen later.)
    bindings_.emplace_back([this] { return Text(param_ && !param_->isParam() ? "reference" : "parameter"); },
                           [this](const Text& kind) {
                               Control* const controls[] = {top_.get(), bottom_.get(), &slider_, &stepper_};
                               for (Control* control : controls) control->setEnabled(!(kind == "reference"));
                           });

    popUp_.setAction([this](int index) { userChoseName(index); });
    bits_.setAction([this](int segment) { userChoseBits(segment); });
    slider_.setAction([this](int index) { userMovedSensitivity(index); });
    stepper_.setAction([this](int index) { userMovedSensitivity(index); });
}

void ParamItem::syncFromModel() {
    for (ValueBinding& b : bindings_) b.sync();
}

void ParamItem::afterUserEdit(const char* actionName) {
    nameOpenUndoGroup(undoManager(), actionName);
    if (edited_)
        edited_();
    else
        syncFromModel();
}

// --- the parameter ---------------------------------------------------------------------------

void ParamItem::setRepresentedObject(std::shared_ptr<ZoKemParam> param, bool post) {
    if (observation_) {
        platform::NotificationCenter::defaultCenter().removeObserver(observation_);
        observation_ = 0;
    }
    param_ = std::move(param);
    if (!param_) return;

    {
        // Snapping the sensitivity to the table writes it, but showing a parameter is no edit.
        platform::UndoRegistrationDisabler quiet(undoManager());
        if (bitsOf(*param_) == 8) {
            if (sensitivityIndex_ >= 7) setSensitivityIndex(6);
            setSliderRangeForBits(false);
        } else {
            setSliderRangeForBits(true);
        }
        setSensitivityIndex(Tables::sensitivityXmlValueToSliderIndex(param_->sensitivity().intValue(), bitsOf(*param_)));
    }

    // One menu for all rows; each row enables its own entries.
    popUp_.setMenu(paramsMenu());
    const Text name = param_->param_name();
    if (name.present()) popUp_.selectItemAtIndex(menuIndexForParamName(name.view()));
    showUnlistedName();
    observeDocument();

    shownBits_ = Text();
    for (ValueBinding& b : bindings_) b.show();
    if (post) postSelectionChange(Text());
}

// --- menu ------------------------------------------------------------------------------------

MenuItem ParamItem::createMenuItemWithTitle(const std::string& title, bool isSelectable) {
    MenuItem item;
    item.title = title;
    item.kind = isSelectable ? MenuItem::Kind::Entry : MenuItem::Kind::Header;
    item.enabled = isSelectable;
    item.indentationLevel = isSelectable ? 1 : 0;
    return item;
}

std::vector<MenuItem> ParamItem::createParamsMenu() {
    // "#" starts a header, "-" is a separator, anything else an entry. The header "Beam " keeps
    // its trailing space, so that finding the entry "Beam" by title never finds the header.
    static const char* const layout[] = {
        "#Parameter", "None",
        "#Focus", "Pan", "Tilt", "-", "Z Position", "-", "Z Index", "Y Index", "X Index",
        "#Color", "Color_1 [Cyan/Blue]", "Color_2 [Yellow/Green]", "Color_3 [Magenta/Red]", "Color_4", "Color_5", "-",
        "Color_6", "Color_7", "Color_8",
        "#Beam ", "Beam", "Edge", "Zoom", "Strobe", "Frost", "Beam 2", "-", "Play Speed", "Play Mode", "In Frame",
        "Out Frame", "Prism", "Prism Index",
        "#Image", "Gobo Wheel", "Rotating Gobo", "Gobo Index", "Effects Wheel", "Effects Index", "-", "Gobo 2",
        "R Gobo 2", "R Gobo 2 Index", "R Gobo 3", "R Gobo 3 Index", "Edge 2",
        "#Misc", "Misc 1", "Misc 2", "Misc 3", "Speed 1", "Speed 2", "Speed 3",
        "#Framing", "Shutter 1a", "Shutter 1b", "Shutter 2a", "Shutter 2b", "Shutter 3a", "Shutter 3b", "Shutter 4a",
        "Shutter 4b", "Rotate",
    };
    std::vector<MenuItem> menu;
    for (const char* entry : layout) {
        if (entry[0] == '-' && entry[1] == '\0') {
            MenuItem separator;
            separator.kind = MenuItem::Kind::Separator;
            separator.enabled = false;
            menu.push_back(separator);
        } else if (entry[0] == '#') {
            menu.push_back(createMenuItemWithTitle(entry + 1, false));
        } else {
            menu.push_back(createMenuItemWithTitle(entry, true));
        }
    }
    return menu;
}

ParamDefaultsTable ParamItem::defaultsDictionary() { return ZoKemCommon::paramDefaultsDictionary(); }

Text ParamItem::menuItemTitleForParamName(const Text& name) {
    if (name.isNull()) return Text();
    const auto& titles = titlesByName();
    const auto it = titles.find(name.view());
    return it == titles.end() ? Text() : Text(it->second);
}

const ParamDefaultsRow* ParamItem::dictionaryForItemTitle(const Text& title) const {
    const ParamDefaultsTable& table = ZoKemCommon::paramDefaultsDictionary();
    if (title.present()) {
        const auto it = table.find(title.view());
        if (it != table.end()) return &it->second;
    }
    const Text selected = popUp_.titleOfSelectedItem();
    if (selected.isNull()) return nullptr;
    for (const auto& [t, row] : table)
        if (rowValue(&row, kemParamAltLabelKey) == selected.view()) return &row;
    return nullptr;
}

void ParamItem::setMenuToParamName(const Text& name) {
    const int index = name.present() ? menuIndexForParamName(name.view()) : -1;
    popUp_.selectItemAtIndex(index);
    unlistedName_ = index < 0 ? name : Text();
}

void ParamItem::userChoseName(int) {
    UserEdit edit(undoManager());
    unlistedName_ = Text();
    changeMenuSelection();
    afterUserEdit("Select Parameter");
}

void ParamItem::changeMenuSelection() {
    if (!param_) return;
    const bool replaying = isReplaying(undoManager());
    const Text title = popUp_.titleOfSelectedItem();
    const ParamDefaultsRow* row = title.present() ? dictionaryForItemTitle(title) : nullptr;
    const Text oldName = param_->param_name();
    if (title == "None" && oldName == "None" && !replaying) {
        // A reference entry chosen as "None" again changes nothing: the range and encoder that it
        // keeps for a name chosen later stay as they are.
        bits_.setSelectedSegment(-1);
        return;
    }

    // No entry selected: the name that undo restores, which no entry carries.
    param_->setParam_name(row ? rowValue(row, kemParamNameKey) : title.isNull() ? unlistedName_ : Text());
    showUnlistedName();
    bits_.setSelectedSegment(title == "None" ? -1 : param_->bits() == "8" ? 0 : 1);

    if (oldName == "None" && !(title == "None") && !replaying) {
        // A reference entry becomes a parameter: its own encoder, and a top and a bottom shortcut
        // when its range has none yet (so that its defaults have somewhere to go). None of this
        // has an undo of its own: the choice's undo puts back the range and encoder it found.
        // (While undoing or redoing, the step being replayed does that.)
        const EncoderState before = encoderStateOf(param_);
        param_->createReferencedEncoder();
        static const char* const buttons[] = {"top", "bottom"};
        if (const std::shared_ptr<ZoKemLinearRange> range = param_->linear_range())
            for (std::size_t i = range->countOfShortcuts(); i < 2; ++i)
                param_->createShortcutAndDefaultWithLabel(Text(buttons[i]));
        if (!(before == encoderStateOf(param_)))
            platform::registerStateRestore(undoManager(), before, [param = param_] { return encoderStateOf(param); },
                                           [](const EncoderState& state) { setEncoderState(state); });
    }

    if (MyDocument* doc = myDoc()) {
        if (oldName.present()) doc->removeAssignedParamsObject(oldName);
        const Text newName = param_->param_name();
        if (newName.present() && !(newName == "None")) doc->addAssignedParamsObject(newName);
    }
    postSelectionChange(oldName);

    if (replaying) {
        // Undo and redo restore the label, shortcuts and sensitivity themselves.
        shortLabelManuallyEdited();
        syncFromModel();
        return;
    }
    setDefaultValues(row);
    if (!shortLabelEdited_) label_->selectText();
}

void ParamItem::showUnlistedName() {
    const Text name = param_ ? param_->param_name() : Text();
    popUp_.setUnlistedTitle(popUp_.indexOfSelectedItem() < 0 && name.present() ? name.str() : std::string());
}

void ParamItem::postSelectionChange(const Text& oldName) {
    MyDocument* doc = myDoc();
    if (!doc) return;
    std::map<std::string, std::any> info;
    if (oldName.present()) info[kemOldParamNameKey] = oldName.str();
    platform::NotificationCenter::defaultCenter().post(kemParamSelectionChangeNotification, doc, std::move(info));
}

void ParamItem::handleSelectionChange(const platform::Notification& n) {
    MyDocument* doc = myDoc();
    if (!doc || n.object != doc) return;
    if (const auto it = n.userInfo.find(kemOldParamNameKey); it != n.userInfo.end()) {
        if (const std::string* name = std::any_cast<std::string>(&it->second))
            popUp_.setItemEnabled(menuIndexForParamName(*name), true);
    }
    const int selected = popUp_.indexOfSelectedItem();
    for (const int index : assignedMenuIndexes(*doc))
        if (index != selected) popUp_.setItemEnabled(index, false);
}

// --- label -----------------------------------------------------------------------------------

void ParamItem::shortLabelManuallyEdited() {
    const ParamDefaultsRow* row = dictionaryForItemTitle(popUp_.titleOfSelectedItem());
    const Text defaultLabel = rowValue(row, kemParamLabelKey);
    shortLabelEdited_ = !(defaultLabel.present() && param_ && defaultLabel == param_->short_label());
}

// --- defaults --------------------------------------------------------------------------------

void ParamItem::setDefaultValues(const ParamDefaultsRow* row) {
    if (!param_) return;
    const Text label = rowValue(row, kemParamLabelKey);
    const Text name = rowValue(row, kemParamNameKey);
    setDefaultSensitivityIndex();

    if (!shortLabelEdited_) {
        if (label.present()) {
            Text chosen = label;
            // A colour mixing fixture whose intensity comes from its colours names its first
            // three colours by the light they give.
            const auto* mapping = dynamic_cast<const ZoKemMapping*>(param_->parent());
            const auto& intensity = mapping ? mapping->intensityParam() : nullptr;
            if (intensity && intensity->intensity_mode().intValue() == 2) {
                if (name == "Color_1") chosen = Text("Blue");
                else if (name == "Color_2") chosen = Text("Green");
                else if (name == "Color_3") chosen = Text("Red");
            }
            if (!(chosen == param_->short_label())) param_->setShort_label(chosen);
        } else if (!(param_->short_label() == "")) {
            param_->setShort_label(Text(""));
        }
    }
    if (label_->backgroundColor() == EditorColor::errorColor()) label_->setBackgroundColor(EditorColor::whiteColor());

    const std::shared_ptr<ZoKemLinearRange>& range = param_->linear_range();
    if (!range) return;
    // A value the shortcut holds already is no change.
    const auto apply = [](const std::shared_ptr<ZoKemShortcut>& shortcut, const Text& label, const Text& value) {
        if (!shortcut) return;
        if (const Text l = label.present() ? label : Text("--"); !(l == shortcut->label())) shortcut->setLabel(l);
        if (const Text v = value.present() ? value : Text("0"); !(v == shortcut->select())) shortcut->setSelect(v);
    };
    apply(range->topShortcut(), rowValue(row, kemTopShortcutLabelKey), rowValue(row, kemTopShortcutValueKey));
    apply(range->bottomShortcut(), rowValue(row, kemBottomShortcutLabelKey), rowValue(row, kemBottomShortcutValueKey));
}

// --- bits and sensitivity --------------------------------------------------------------------

int ParamItem::selectedBitsFromSelector() const { return bits_.selectedSegment() == 1 ? 16 : 8; }

void ParamItem::setSliderRangeForBits(bool sixteen) {
    slider_.setNumberOfTickMarks(sixteen ? 11 : 7);
    slider_.setMaxValue(sixteen ? 10 : 6);
    stepper_.setMaxValue(sixteen ? 10 : 6);
}

void ParamItem::setSliderProperties() {
    if (!param_) return;
    const bool replaying = isReplaying(undoManager());
    // Undo has just restored the bits: let the selector show them before reading it.
    syncFromModel();
    const bool sixteen = selectedBitsFromSelector() == 16;
    setSliderRangeForBits(sixteen);
    if (replaying) {
        // The step being replayed puts the sensitivity and the encoder's flag back as they were.
        showSensitivity();
        return;
    }
    setDefaultSensitivityIndex();
    const std::shared_ptr<ZoKemEncoder> encoder = param_->encoder();
    if (!encoder || encoder->invert_sensitivity() == !sixteen) return;
    // The encoder's flag has no undo of its own: the change's undo puts back the flag it found.
    const bool before = encoder->invert_sensitivity();
    encoder->setInvert_sensitivity(!sixteen);
    platform::registerStateRestore(
        undoManager(), before, [encoder] { return encoder->invert_sensitivity(); },
        [encoder](bool invert) { encoder->setInvert_sensitivity(invert); });
}

void ParamItem::setDefaultSensitivityIndex() {
    if (!param_) return;
    const int index = selectedBitsFromSelector() == 16
                          ? Tables::sensitivityXmlValueToSliderIndex(param_->param_name() == "Pan" ? 55 : 71, 16)
                          : Tables::sensitivityXmlValueToSliderIndex(1, 8);
    setSensitivityIndex(index);
}

void ParamItem::setSensitivityIndex(int index) {
    sensitivityIndex_ = index;
    slider_.setValue(index);
    stepper_.setValue(index);
    if (!param_) return;
    setSensitivityTurns(Tables::sensitivitySliderIndexToTurns(index, bitsOf(*param_)));
}

void ParamItem::setSensitivityTurns(double turns) {
    sensitivityTurns_ = turns;
    // While undoing or redoing the sensitivity is being restored: only show it.
    if (!param_ || isReplaying(undoManager())) return;
    const int bits = bitsOf(*param_);
    const int index = Tables::sensitivityTurnsToSliderIndex(turns, bits);
    // Showing a parameter snaps its sensitivity to the table: most already hold a table value.
    Text value = platform::stringWithInt(Tables::sensitivitySliderIndexToXmlSensitivity(index, bits));
    if (!(param_->sensitivity() == value)) param_->setSensitivity(std::move(value));
}

void ParamItem::showSensitivity() {
    if (!param_) return;
    const int bits = bitsOf(*param_);
    sensitivityIndex_ = Tables::sensitivityXmlValueToSliderIndex(param_->sensitivity().intValue(), bits);
    sensitivityTurns_ = Tables::sensitivitySliderIndexToTurns(sensitivityIndex_, bits);
    slider_.setValue(sensitivityIndex_);
    stepper_.setValue(sensitivityIndex_);
}

void ParamItem::userMovedSensitivity(int index) {
    if (!param_ || index == sensitivityIndex_) return;
    UserEdit edit(undoManager());
    setSensitivityIndex(index);
    afterUserEdit("Change Sensitivity");
}

void ParamItem::setBitValue(const Text& bits) {
    if (bits.sameObject(bitValue_)) return;
    if (param_) {
        Text checked = bits;
        ModelError error;
        if (!param_->validateBits(checked, &error)) {
            if (MyDocument* doc = myDoc()) {
                EditorError::UserInfo info;
                info.localizedDescription = error.localizedDescription;
                info.recoverySuggestion = error.recoverySuggestion;
                doc->presentError(std::make_shared<EditorError>(error.domain, error.code, std::move(info)));
            }
        }
        if (!(bits == param_->bits())) param_->setBits(bits);
    }
    bitValue_ = bits;
}

void ParamItem::userChoseBits(int segment) {
    if (!param_) return;
    const Text bits = BitTransformer().reverseTransformedValue(TransformerValue::number(segment)).textValue();
    // Clicking the depth the entry holds changes nothing, also on a reference entry, whose
    // selector then shows that depth (the sensitivity a reference would take with it is none that
    // it or a name chosen later keeps).
    if (bits == param_->bits()) {
        bitValue_ = bits;
        return;
    }
    UserEdit edit(undoManager());
    setBitValue(bits);
    changeBitSelection();
    afterUserEdit("Change Bit Depth");
}

// --- selection -------------------------------------------------------------------------------

void ParamItem::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    if (highlightObserver_) highlightObserver_(selected);
}
