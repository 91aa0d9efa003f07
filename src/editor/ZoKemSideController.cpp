/*
 * Drives a side pane of the profile editor: the shutter channel and its open and closed values,
 * the DMX footprint with its override, the patch icon, 3D model and note pop-ups, and three macro
 * tables (start, douse, reset). Model values reach the widgets through bindings_, each a getter
 * and a setter that show() and sync() run. Each user edit opens a UserEdit, changes the model,
 * registers its own undo closure, then ends in afterUserEdit, which names the undo group and
 * refreshes. Undo closures hold a weak pointer to self_, so they do nothing once the controller is
 * gone. A typed shutter channel may raise a sheet, and the edit then completes in alertEnded with
 * what pendingShutter_ kept.
 */
#include "editor/ZoKemSideController.h"

#include <algorithm>
#include <map>
#include <utility>

#include "editor/MyDocument.h"
#include "editor/ParamItem.h"
#include "editor/ValueTransformers.h"
#include "model/ZoKemButton.h"
#include "model/ZoKemCommon.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemDelay.h"
#include "model/ZoKemComment.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemRepresentation.h"
#include "model/ZoKemShortcut.h"
#include "model/ZoKemStep.h"
#include "platform/Numbers.h"

using platform::Text;

namespace {

// The largest std::size_t, used as "not found": positionIn returns it, and Carrier stores it for a
// shortcut that is absent from a range.
constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

const char* macroWord(ZoKemSideController::Macro macro) {
    switch (macro) {
    case ZoKemSideController::Macro::Start: return "Start";
    case ZoKemSideController::Macro::Douse: return "Douse";
    case ZoKemSideController::Macro::Reset: return "Reset";
    }
    return "";
}

// For example ("Add", Macro::Douse) gives "Add Douse Macro Object"; insertObject, removeObject and
// moveObject use these as undo action names.
std::string macroActionName(const char* verb, ZoKemSideController::Macro macro) {
    return std::string(verb) + " " + macroWord(macro) + " Macro Object";
}

// The position of the element in the list, or kNowhere.
template <class T, class U>
std::size_t positionIn(const std::vector<std::shared_ptr<T>>& list, const U* element) {
    // Compares raw pointers, so the match is by identity, not by value; the first matching slot
    // wins.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == element) return i;
    return kNowhere;
}

// Every parameter of the mapping, the intensity parameter last.
std::vector<std::shared_ptr<ZoKemParam>> allParams(const ZoKemMapping& mapping) {
    // Null entries are skipped. shutterState and restoreShutterState both walk this list, so they
    // see the same parameters in the same order.
    std::vector<std::shared_ptr<ZoKemParam>> out;
    for (const auto& p : mapping.params())
        if (p) out.push_back(p);
    if (mapping.intensityParam()) out.push_back(mapping.intensityParam());
    return out;
}

bool isShutterButton(const std::shared_ptr<ZoKemButton>& b) {
    // A button counts as a shutter button by its name alone, so any button named this way is taken
    // out and put back with the shutter, whoever made it.
    return b && (b->name() == "shutter_open" || b->name() == "shutter_closed");
}

// A channel the shutter field takes: none (empty), or 1 to 512.
bool acceptableShutterChannel(const Text& typed) {
    // Empty means no shutter parameter. The digit check runs before intValue, so "-3" or "1a" is
    // refused; "513" passes the digit check but fails the range.
    if (typed.empty()) return true;
    if (!platform::isAllDigits(typed.view())) return false;
    const int v = typed.intValue();
    return v >= 1 && v <= 512;
}

} // namespace

// --- the shutter as a whole, for its undo -----------------------------------------------------

// Which parameters carry the shutter (the flag, and where the shutter shortcuts sit in their
// ranges), the shutter buttons with their positions, the shutter values and the channel shown.
struct ZoKemSideController::ShutterState {
    // One parameter that carries the shutter flag, either shutter shortcut, or both. openAt and
    // closedAt are indexes into range->shortcuts(), or kNowhere. The range pointer is kept so that
    // a restore can tell whether the parameter's range has been replaced since.
    struct Carrier {
        std::shared_ptr<ZoKemParam> param;
        bool flag = false;
        std::shared_ptr<ZoKemLinearRange> range;
        std::size_t openAt = kNowhere;
        std::size_t closedAt = kNowhere;
        // The defaulted comparison compares the shared_ptrs by identity, so sameModel sees a
        // different object as a change even when its contents are equal.
        bool operator==(const Carrier&) const = default;
    };
    std::vector<Carrier> carriers;
    // Each pair is a button's index in the representation's button list and the button itself, in
    // ascending index order.
    std::vector<std::pair<std::size_t, std::shared_ptr<ZoKemButton>>> buttons;
    Text openSelect, closedSelect;
    Text shutterDMXValue;

    // Equal in everything the profile holds (the channel shown is not part of the profile).
    bool sameModel(const ShutterState& o) const {
        return carriers == o.carriers && buttons == o.buttons && openSelect == o.openSelect &&
               closedSelect == o.closedSelect;
    }
};

// Parameters with neither the flag nor a shutter shortcut are left out of carriers. Without a
// profile or mapping, only the shown channel is filled in. The snapshot holds shared_ptrs, so a
// restore puts back the very same objects.
ZoKemSideController::ShutterState ZoKemSideController::shutterState() const {
    ShutterState state;
    state.shutterDMXValue = shutterDMXValue_;
    const ZoKemMapping* mapping = profile_ ? profile_->mappings().get() : nullptr;
    if (!mapping) return state;
    const auto& open = mapping->shutterOpenShortcut();
    const auto& closed = mapping->shutterClosedShortcut();
    state.openSelect = open ? open->select() : Text();
    state.closedSelect = closed ? closed->select() : Text();
    for (const auto& p : allParams(*mapping)) {
        ShutterState::Carrier c;
        c.param = p;
        c.flag = p->isShutterParam();
        c.range = p->linear_range();
        if (c.range) {
            c.openAt = positionIn(c.range->shortcuts(), open.get());
            c.closedAt = positionIn(c.range->shortcuts(), closed.get());
        }
        if (c.flag || c.openAt != kNowhere || c.closedAt != kNowhere) state.carriers.push_back(c);
    }
    // No representations leaves buttons empty; a restore then removes every shutter button without
    // putting any back.
    if (const ZoKemRepresentation* reps = profile_->representations().get())
        for (std::size_t i = 0; i < reps->buttons().size(); ++i)
            if (isShutterButton(reps->buttons()[i])) state.buttons.emplace_back(i, reps->buttons()[i]);
    return state;
}

// First the flag and both shutter shortcuts are stripped from every current parameter, and from
// every saved carrier as well, because a carrier may no longer be in the mapping. Then each
// carrier gets its own state back, so no stale placement survives.
void ZoKemSideController::restoreShutterState(const ShutterState& state) {
    ZoKemMapping* mapping = profile_ ? profile_->mappings().get() : nullptr;
    if (!mapping) return;
    const auto& open = mapping->shutterOpenShortcut();
    const auto& closed = mapping->shutterClosedShortcut();
    const auto takeOut = [&](ZoKemParam& p) {
        p.setIsShutterParam(false);
        if (const auto& range = p.linear_range())
            std::erase_if(range->shortcuts(), [&](const auto& s) { return s && (s == open || s == closed); });
    };
    for (const auto& p : allParams(*mapping)) takeOut(*p);
    for (const auto& c : state.carriers) takeOut(*c.param);
    for (const auto& c : state.carriers) {
        c.param->setIsShutterParam(c.flag);
        // If the parameter's range has been replaced since the snapshot, the saved positions refer
        // to the old range, and only the flag is restored.
        if (!c.range || c.param->linear_range() != c.range) continue;
        std::vector<std::pair<std::size_t, std::shared_ptr<ZoKemShortcut>>> back;
        if (c.openAt != kNowhere && open) back.emplace_back(c.openAt, open);
        if (c.closedAt != kNowhere && closed) back.emplace_back(c.closedAt, closed);
        // Ascending insertion reproduces the order that was saved. With openAt 3 and closedAt 1,
        // closed goes in at 1 first, and open then lands at 3 with closed already before it.
        std::sort(back.begin(), back.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [at, s] : back) c.range->insertObjectInShortcutsAtIndex(s, at);
    }
    if (ZoKemRepresentation* reps = profile_->representations().get()) {
        // The buttons are removed by name and put back at their saved indexes. The indexes were
        // collected in ascending order, so each insertion happens after the ones before it.
        std::erase_if(reps->buttons(), isShutterButton);
        for (const auto& [at, b] : state.buttons) reps->insertObjectInButtonsAtIndex(b, at);
    }
    {
        // The values go back with the rest; their own setters would register another undo.
        platform::UndoRegistrationDisabler quiet(undoManager());
        if (open) open->setSelect(state.openSelect);
        if (closed) closed->setSelect(state.closedSelect);
    }
    // This sets both shutterDMXValue_ and the field, so undo also restores the channel that was
    // shown.
    setShutterDMXValue(state.shutterDMXValue);
}

// Call this after the model has changed, passing the state from before. Because sameModel ignores
// the shown channel, a change to the channel text alone registers nothing. registerStateRestore
// receives one closure that reads the state and one that applies it.
void ZoKemSideController::registerShutterRestore(const ShutterState& before, const char* actionName) {
    platform::UndoManager* um = undoManager();
    if (!um || before.sameModel(shutterState())) return;
    std::weak_ptr<ZoKemSideController*> pane = self_;
    platform::registerStateRestore(
        um, before,
        [pane] {
            const auto p = pane.lock();
            return p ? (*p)->shutterState() : ShutterState();
        },
        [pane](const ShutterState& state) {
            if (const auto p = pane.lock()) (*p)->restoreShutterState(state);
        });
    nameOpenUndoGroup(um, actionName);
}

// --- construction ----------------------------------------------------------------------------

ZoKemSideController::ZoKemSideController()
    : shutterDMX_(std::make_shared<TextFieldControl>("shutterDMXField")),
      shutterOpen_(std::make_shared<TextFieldControl>("shutterOpenValueField")),
      shutterClosed_(std::make_shared<TextFieldControl>("shutterClosedValueField")),
      footprint_(std::make_shared<TextFieldControl>("dmxFootPrintTextField")),
      note_(std::make_shared<TextFieldControl>("noteTextField")),
      start_(std::make_unique<MacroTable>("startTable")), douse_(std::make_unique<MacroTable>("douseTable")),
      reset_(std::make_unique<MacroTable>("resetTable")), self_(std::make_shared<ZoKemSideController*>(this)) {
    // A single delegate forwards text changes from every field, and from the macro tables' cells,
    // to the document, when there is one.
    const auto delegate = [this](TextFieldControl& field) {
        if (doc_) doc_->controlTextDidChange(field);
    };
    for (TextFieldControl* f : {shutterDMX_.get(), shutterOpen_.get(), shutterClosed_.get(), footprint_.get()})
        f->setDelegate(delegate);
    for (MacroTable* t : {start_.get(), douse_.get(), reset_.get()}) {
        t->setCellDelegate(delegate);
        // Edits made inside a table end like the pane's own edits: the undo group is named and the
        // pane is refreshed.
        t->setEditedHandler([this] { afterUserEdit(nullptr); });
        t->setUndoManagerSource([this] { return undoManager(); });
    }
    // The footprint can only be typed while the override is on; setAutoDmxOverride and the
    // footprint undo both toggle this.
    footprint_->setEnabled(false);

    const auto select = [this](bool open) {
        const ZoKemMapping* m = profile_ ? profile_->mappings().get() : nullptr;
        const auto& s = !m ? nullptr : open ? m->shutterOpenShortcut() : m->shutterClosedShortcut();
        return s ? s->select() : Text();
    };
    // The order of bindings_ matters: index 0 is the open value, 1 the closed value, 2 the
    // footprint, 3 the shutter channel, 4 the icon, 5 the model and 6 the note. Later code uses
    // indexes 0, 1, 2 and 6 by number, so new entries must go after these.
    bindings_.emplace_back([select] { return select(true); },
                           [this](const Text& v) { shutterOpen_->setStringValue(v); });
    bindings_.emplace_back([select] { return select(false); },
                           [this](const Text& v) { shutterClosed_->setStringValue(v); });
    bindings_.emplace_back(
        [this] { return profile_ && profile_->mappings() ? profile_->mappings()->number_of_dmx_channels() : Text(); },
        [this](const Text& v) { footprint_->setStringValue(v); });
    // The channel field follows the shutter parameter's channel; without a shutter parameter it
    // keeps what was typed.
    bindings_.emplace_back(
        [this] {
            const auto sp = profile_ && profile_->mappings() ? profile_->mappings()->shutterParam() : nullptr;
            // The getter's text only names the state, "param N" or "none". The setter ignores it
            // and reads the shutter parameter's channel itself.
            return sp ? Text("param " + sp->dmx_channel().str()) : Text("none");
        },
        [this](const Text&) {
            const auto sp = profile_ && profile_->mappings() ? profile_->mappings()->shutterParam() : nullptr;
            if (sp) setShutterDMXValue(sp->dmx_channel());
        });

    // Patch icon, 3D model and note.
    std::vector<MenuItem> icons;
    for (const char* title : {"Moving Head Spot", "Moving Head Wash", "LED", "PAR", "Strobe", "Scanner", "Object"})
        icons.push_back(ParamItem::createMenuItemWithTitle(title, true));
    iconPopUp_.setItems(std::move(icons));
    std::vector<MenuItem> models;
    // Five model titles give indexes 0 to 4, the only range modelListIndex returns besides -1.
    for (const char* title : {"Spot", "Wash", "PAR", "Mirror", "Object"})
        models.push_back(ParamItem::createMenuItemWithTitle(title, true));
    modelPopUp_.setItems(std::move(models));
    bindings_.emplace_back([this] { return iconFileName(); },
                           [this](const Text& icon) {
                               // The icon file name goes through IconListTransformer to get a
                               // pop-up index; the pop-up action applies the reverse transform to
                               // turn an index back into a file name.
                               iconPopUp_.selectItemAtIndex(
                                   IconListTransformer().transformedValue(TransformerValue::text(icon)).intValue());
                           });
    bindings_.emplace_back([this] { return platform::stringWithInt(modelListIndex()); },
                           [this](const Text& index) { modelPopUp_.selectItemAtIndex(index.intValue()); });
    bindings_.emplace_back(
        [this] {
            const ZoKemNotation* notation = profile_ && profile_->patch() ? profile_->patch()->notation().get() : nullptr;
            return notation ? notation->description() : Text();
        },
        [this](const Text& v) { note_->setStringValue(v); });
    note_->setDelegate(delegate);
    // The icon is set only when it changed, so choosing the selected item again leaves the model
    // untouched.
    iconPopUp_.setAction([this](int index) {
        ZoKemPatch* patch = profile_ ? profile_->patch().get() : nullptr;
        if (!patch) return;
        UserEdit edit(undoManager());
        const Text icon = IconListTransformer().reverseTransformedValue(TransformerValue::number(index)).textValue();
        if (!(icon == patch->icon())) patch->setIcon(icon);
        afterUserEdit(nullptr);
    });
    modelPopUp_.setAction([this](int index) {
        ZoKemInfo3D* info = profile_ ? profile_->info_3d().get() : nullptr;
        // Choosing the current model returns before any UserEdit is opened, so no undo group is
        // started.
        if (!info || index == modelListIndex()) return;
        UserEdit edit(undoManager());
        info->setListIndex(platform::Number::make(index));
        afterUserEdit(nullptr);
    });
    note_->setAction([this](const Text& typed) {
        ZoKemNotation* notation = profile_ && profile_->patch() ? profile_->patch()->notation().get() : nullptr;
        // A note can only be stored when the patch has a notation with a comment object; otherwise
        // the typed text is dropped and the field keeps showing what was typed.
        if (!notation || !notation->comment()) return;
        UserEdit edit(undoManager());
        if (!(typed == notation->description())) notation->comment()->setComment(typed);
        // Shows the model's description again, so the field holds what the model actually kept.
        bindings_[6].show();
        afterUserEdit(nullptr);
    });

    shutterDMX_->setAction([this](const Text& typed) { shutterChannelTyped(typed); });
    shutterOpen_->setAction([this](const Text&) { shutterValueEndedEditing(true); });
    shutterClosed_->setAction([this](const Text&) { shutterValueEndedEditing(false); });
    footprint_->setAction([this](const Text& typed) {
        UserEdit edit(undoManager());
        ZoKemMapping* mapping = profile_ ? profile_->mappings().get() : nullptr;
        if (mapping) {
            Text value = typed;
            // The validation may rewrite the value in place. Only a value that differs from the
            // current count is set and gets an undo step. bindings_[2].show() then runs in every
            // case, so refused text gives way to the count that is held.
            mapping->validateNumber_of_dmx_channels(value);
            if (!(value == mapping->number_of_dmx_channels())) {
                const FootprintState before = footprintState();
                mapping->setNumber_of_dmx_channels(value);
                registerFootprintRestore(before);
            }
        }
        bindings_[2].show();
        afterUserEdit(nullptr);
    });
    // The state from before is taken before the flag changes. Clearing the override makes the
    // document recompute the maximum channel, which may change the count. Because
    // registerFootprintRestore compares only the count, a toggle that leaves the count unchanged
    // records no undo step.
    override_.setAction([this](bool state) {
        UserEdit edit(undoManager());
        const FootprintState before = footprintState();
        {
            // The count worked out again when the override is cleared is this step's, below.
            const platform::UndoRegistrationDisabler once(undoManager());
            setAutoDmxOverride(state);
        }
        registerFootprintRestore(before);
        afterUserEdit(nullptr);
    });
    layoutSideView();
}

ZoKemSideController::~ZoKemSideController() = default;

Text ZoKemSideController::iconFileName() const {
    const ZoKemPatch* patch = profile_ ? profile_->patch().get() : nullptr;
    return patch ? patch->icon() : Text();
}

int ZoKemSideController::modelListIndex() const {
    const ZoKemInfo3D* info = profile_ ? profile_->info_3d().get() : nullptr;
    // A set off the built-in list (the profile's own model files) selects none.
    const long long index = info && !info->listIndex().isNull() ? info->listIndex().value() : -1;
    // A stored index of 7, for example, returns -1, and the pop-up then selects nothing.
    return index >= 0 && index <= 4 ? static_cast<int>(index) : -1;
}

// Reset, and any value not listed, falls through to the reset table; macroValue does the same for
// the reset macro. Start maps to the strike macro.
MacroTable& ZoKemSideController::table(Macro macro) const {
    switch (macro) {
    case Macro::Start: return *start_;
    case Macro::Douse: return *douse_;
    case Macro::Reset: break;
    }
    return *reset_;
}

ZoKemMacroValue* ZoKemSideController::macroValue(Macro macro) const {
    const ZoKemControlMacros* macros = profile_ ? profile_->control_macros().get() : nullptr;
    if (!macros) return nullptr;
    switch (macro) {
    case Macro::Start: return macros->strikeMacro().get();
    case Macro::Douse: return macros->douseMacro().get();
    case Macro::Reset: break;
    }
    return macros->resetMacro().get();
}

platform::UndoManager* ZoKemSideController::undoManager() const { return doc_ ? doc_->undoManager() : nullptr; }

// Any pending shutter question belonged to the previous profile and is dropped. The tables get the
// three macros, or null, and every binding is shown again.
void ZoKemSideController::setProfile(ZoKemProfile* profile) {
    profile_ = profile;
    pendingShutter_.reset();
    const ZoKemControlMacros* macros = profile_ ? profile_->control_macros().get() : nullptr;
    start_->setMacro(macros ? macros->strikeMacro() : nullptr);
    douse_->setMacro(macros ? macros->douseMacro() : nullptr);
    reset_->setMacro(macros ? macros->resetMacro() : nullptr);
    for (ValueBinding& b : bindings_) b.show();
}

void ZoKemSideController::setShutterDMXValue(const Text& channel) {
    shutterDMXValue_ = channel;
    shutterDMX_->setStringValue(channel);
}

void ZoKemSideController::syncFromModel() {
    for (ValueBinding& b : bindings_) b.sync();
    for (MacroTable* t : {start_.get(), douse_.get(), reset_.get()}) t->syncFromModel();
}

// When an edited_ callback is set, it replaces the local syncFromModel, so the owner is then
// responsible for refreshing this pane.
void ZoKemSideController::afterUserEdit(const char* actionName) {
    nameOpenUndoGroup(undoManager(), actionName);
    if (edited_)
        edited_();
    else
        syncFromModel();
}

void ZoKemSideController::layoutSideView() {
    if (layoutObserver_) layoutObserver_();
}

// --- footprint -------------------------------------------------------------------------------

void ZoKemSideController::setAutoDmxOverride(bool flag) {
    autoDmxOverride_ = flag;
    override_.setState(flag);
    footprint_->setEnabled(flag);
    if (!flag && doc_) doc_->updateMaxDmxChannel();
}

ZoKemSideController::FootprintState ZoKemSideController::footprintState() const {
    FootprintState state;
    state.count = profile_ && profile_->mappings() ? profile_->mappings()->number_of_dmx_channels() : Text();
    state.overridden = autoDmxOverride_;
    return state;
}

void ZoKemSideController::registerFootprintRestore(const FootprintState& before) {
    platform::UndoManager* um = undoManager();
    // Only the count is compared, so a change to the override flag alone registers nothing.
    if (!um || before.count == footprintState().count) return;
    std::weak_ptr<ZoKemSideController*> pane = self_;
    platform::registerStateRestore(
        um, before,
        [pane] {
            const auto p = pane.lock();
            return p ? (*p)->footprintState() : FootprintState();
        },
        [pane](const FootprintState& state) {
            const auto p = pane.lock();
            if (!p) return;
            // The restore sets the flag directly rather than through setAutoDmxOverride, which
            // would recompute the maximum channel, and the no-check setter writes the saved count
            // without validating it.
            ZoKemSideController& side = **p;
            // The flag first, so that the count held before is taken as it was.
            side.autoDmxOverride_ = state.overridden;
            side.override_.setState(state.overridden);
            side.footprint_->setEnabled(state.overridden);
            if (ZoKemMapping* mapping = side.profile_ ? side.profile_->mappings().get() : nullptr)
                mapping->setNumber_of_dmx_channelsNoCheck(state.count);
        });
    nameOpenUndoGroup(um, "Change DMX Footprint");
}

// --- macros ----------------------------------------------------------------------------------

void ZoKemSideController::addMacroObject(Macro macro, std::shared_ptr<MacroObject> object) {
    UserEdit edit(undoManager());
    // Passing numberOfRows appends the object; insertObject clamps the index to the macro's count
    // anyway.
    insertObject(macro, std::move(object), table(macro).numberOfRows());
    afterUserEdit(nullptr);
}

void ZoKemSideController::addDelay(Macro macro) {
    // Once macroValue returns non-null, profile_ is known to be non-null, because macroValue
    // returns null without a profile.
    if (!macroValue(macro) || !profile_->mappings()) return;
    addMacroObject(macro, ZoKemElementObject::create<ZoKemDelay>(profile_->mappings().get()));
}

void ZoKemSideController::addAction(Macro macro) {
    if (!macroValue(macro) || !profile_->mappings()) return;
    auto step = ZoKemElementObject::create<ZoKemStep>(profile_->mappings().get());
    // A new step starts on channel "1".
    step->setChannel(Text("1"));
    addMacroObject(macro, step);
}

void ZoKemSideController::removeSelectedObject(Macro macro) {
    const std::vector<std::size_t> rows = table(macro).selectedRowIndexes();
    // Only a single selected row is removed; no selection or several rows do nothing.
    if (rows.size() != 1) return;
    UserEdit edit(undoManager());
    removeObject(macro, table(macro).objectAtRow(rows[0]), rows[0]);
    afterUserEdit(nullptr);
}

void ZoKemSideController::insertObject(Macro macro, std::shared_ptr<MacroObject> object, std::size_t index) {
    ZoKemMacroValue* value = macroValue(macro);
    if (!value || !object) return;
    // The index is clamped, so index 10 with 4 objects appends at 4. The undo, registered before
    // the change, removes by object, and that removal registers this insertion in turn.
    index = std::min(index, value->countOfMacroObjects());
    if (platform::UndoManager* um = undoManager()) {
        std::weak_ptr<ZoKemSideController*> pane = self_;
        um->registerUndo([pane, macro, object, index] {
            if (auto p = pane.lock()) (*p)->removeObject(macro, object, index);
        });
        nameOpenUndoGroup(um, macroActionName("Add", macro).c_str());
    }
    value->insertObjectInMacroObjectsAtIndex(object, index);
    table(macro).syncFromModel();
}

void ZoKemSideController::removeObject(Macro macro, std::shared_ptr<MacroObject> object, std::size_t) {
    ZoKemMacroValue* value = macroValue(macro);
    if (!value || !object) return;
    // By the object, not by the index: rows may have moved since the index was taken.
    const std::size_t at = positionIn(value->macroObjects(), object.get());
    if (at == kNowhere) return;
    if (platform::UndoManager* um = undoManager()) {
        std::weak_ptr<ZoKemSideController*> pane = self_;
        um->registerUndo([pane, macro, object, at] {
            if (auto p = pane.lock()) (*p)->insertObject(macro, object, at);
        });
        nameOpenUndoGroup(um, macroActionName("Remove", macro).c_str());
    }
    value->removeObjectFromMacroObjectsAtIndex(at);
    table(macro).syncFromModel();
}

void ZoKemSideController::moveObject(Macro macro, const std::shared_ptr<MacroObject>& object, std::size_t to) {
    ZoKemMacroValue* value = macroValue(macro);
    if (!value || !object) return;
    const std::size_t from = positionIn(value->macroObjects(), object.get());
    if (from == kNowhere) return;
    // The object is removed before the target is clamped, so to is an index in the list without
    // the object. An undo step is registered only when the position actually changed, and it moves
    // the object back to from.
    value->removeObjectFromMacroObjectsAtIndex(from);
    to = std::min(to, value->countOfMacroObjects());
    value->insertObjectInMacroObjectsAtIndex(object, to);
    if (platform::UndoManager* um = undoManager(); um && to != from) {
        std::weak_ptr<ZoKemSideController*> pane = self_;
        um->registerUndo([pane, macro, object, from] {
            if (auto p = pane.lock()) (*p)->moveObject(macro, object, from);
        });
        nameOpenUndoGroup(um, macroActionName("Move", macro).c_str());
    }
    table(macro).syncFromModel();
}

void ZoKemSideController::moveRow(std::size_t source, Macro macro, std::size_t drop) {
    ZoKemMacroValue* value = macroValue(macro);
    if (!value || source >= value->countOfMacroObjects()) return;
    drop = std::min(drop, value->countOfMacroObjects());
    const std::shared_ptr<MacroObject> object = value->objectInMacroObjectsAtIndex(source);
    // Dropped below itself, the object ends one row higher than the drop row.
    const std::size_t to = source < drop ? drop - 1 : drop;
    if (to == source) return;
    moveObject(macro, object, to);
}

// --- drag and drop ---------------------------------------------------------------------------

DragPayload ZoKemSideController::tableWriteRows(Macro macro, const std::vector<std::size_t>& rows) const {
    DragPayload payload;
    payload.type = kemFixtureControlDataType;
    // The data is the table's drag token, a newline, then the first selected row, for example
    // "<token>\n2". Only that first row travels, so dragging several rows moves only the first.
    if (!rows.empty()) payload.data = table(macro).dragToken() + "\n" + std::to_string(rows.front());
    return payload;
}

bool ZoKemSideController::dragSourceRow(Macro macro, const DragPayload& payload, std::size_t* source) const {
    if (payload.type != kemFixtureControlDataType) return false;
    const std::string& token = table(macro).dragToken();
    // The data must be this table's token, a newline and at least one more character, so a payload
    // carrying any other token is refused.
    if (payload.data.size() <= token.size() + 1 || payload.data.compare(0, token.size(), token) != 0 ||
        payload.data[token.size()] != '\n')
        return false;
    const std::string number = payload.data.substr(token.size() + 1);
    // At most nine digits, so the number always fits stoul; it must then also name an existing
    // row.
    if (number.size() > 9 || !platform::isAllDigits(number)) return false;
    const std::size_t row = static_cast<std::size_t>(std::stoul(number));
    const ZoKemMacroValue* value = macroValue(macro);
    if (!value || row >= value->countOfMacroObjects()) return false;
    *source = row;
    return true;
}

bool ZoKemSideController::validateDrop(Macro macro, const DragPayload& payload, std::size_t row) const {
    std::size_t source = 0;
    // A drop row equal to numberOfRows is accepted, meaning a drop after the last row.
    return dragSourceRow(macro, payload, &source) && row <= table(macro).numberOfRows();
}

bool ZoKemSideController::acceptDrop(Macro macro, const DragPayload& payload, std::size_t row) {
    std::size_t source = 0;
    if (!dragSourceRow(macro, payload, &source)) return false;
    UserEdit edit(undoManager());
    moveRow(source, macro, row);
    afterUserEdit(nullptr);
    return true;
}

// --- shutter ---------------------------------------------------------------------------------

void ZoKemSideController::shutterChannelTyped(const Text& typed) {
    if (!acceptableShutterChannel(typed)) {
        // Text the field refuses is replaced by the channel that is held.
        shutterDMX_->setStringValue(shutterDMXValue_.present() ? shutterDMXValue_ : Text(""));
        // The widget still shows what was typed: have it show the channel held.
        shutterDMX_->selectText();
        return;
    }
    const ZoKemMapping* mapping = profile_ ? profile_->mappings().get() : nullptr;
    const auto current = mapping ? mapping->shutterParam() : nullptr;
    // The channel is in effect when the shutter parameter sits on the typed channel, or when the
    // text is empty and there is no shutter parameter. With "5" held and typed but no parameter on
    // 5, the code goes on and applies the channel again.
    const bool inEffect = current ? current->dmx_channel() == typed : typed.empty();
    if (typed == shutterDMXValue_ && inEffect) return;
    UserEdit edit(undoManager());

    // The state is taken before the shown channel changes, so undo brings back the channel that
    // was shown before.
    const ShutterState before = shutterState();
    setShutterDMXValue(typed);
    shutterDMXChannelEndedEditing();
    // Ending the edit may raise the sheet. In that case the undo step waits for the answer in
    // alertEnded, which reads the channel and the prior text from pendingShutter_.
    if (sheetRaised_) {
        // The answer acts on this channel, and its undo shows the channel shown before it.
        pendingShutter_ = PendingShutterQuestion{typed, before.shutterDMXValue};
        return;
    }
    registerShutterRestore(before, "Change Shutter Channel");
    afterUserEdit(nullptr);
}

void ZoKemSideController::shutterDMXChannelEndedEditing() {
    sheetRaised_ = false;
    // Reads the field's text rather than shutterDMXValue_. Empty text removes the shutter, an
    // existing parameter on the channel takes the shutter shortcuts, and anything else asks the
    // user.
    const Text text = shutterDMX_->stringValue();
    if (text.empty()) {
        moveShutterShortcutsToParam(nullptr);
        return;
    }
    if (std::shared_ptr<ZoKemParam> param = doc_ ? doc_->getParamWithDMXChannel(text, true) : nullptr) {
        moveShutterShortcutsToParam(param);
        return;
    }
    WindowInterface* window = doc_ ? doc_->mainWindow() : nullptr;
    if (!window) return;
    platform::Alert alert;
    alert.message = "DMX Channel Non-Existant";
    alert.defaultButton = "Create";
    alert.alternateButton = "Cancel";
    alert.otherButton = "Ignore";
    alert.informativeText = "DMX channel " + text.str() + " is not currently attached to any Parameter";
    // Set before the sheet is raised, so that shutterChannelTyped, which called this, sees that an
    // answer is still pending.
    sheetRaised_ = true;
    raiseSheet(*window, alert, AlertContext::ShutterDMXField);
}

void ZoKemSideController::raiseSheet(WindowInterface& window, const platform::Alert& alert, AlertContext context) {
    std::weak_ptr<ZoKemSideController*> pane = self_;
    // The callback holds only a weak pointer, so an answer that arrives after the controller is
    // gone does nothing.
    window.beginSheet(alert, [pane, context](int code) {
        if (auto p = pane.lock()) (*p)->alertEnded(code, context);
    });
}

void ZoKemSideController::alertEnded(int code, AlertContext context) {
    sheetRaised_ = false;
    // The "No DMX Channel Set" sheet only sends focus back to the channel field.
    if (context == AlertContext::ShutterOpenValueField) {
        shutterDMX_->selectText();
        return;
    }
    if (context != AlertContext::ShutterDMXField) return;
    UserEdit edit(undoManager());
    // Taken out of pendingShutter_, so a second answer finds no pending question. A Cancel changes
    // no model, so no undo step is registered.
    const std::optional<PendingShutterQuestion> question = std::exchange(pendingShutter_, std::nullopt);
    if (code == 0) {  // Cancel: back to the field, whose channel has not taken effect
        shutterDMX_->selectUncommittedText();
        return;
    }
    // The answer is the step: its undo puts back the shutter as it is now, as the answer finds
    // it, with the channel that was shown before the question.
    ShutterState before = shutterState();
    if (question) before.shutterDMXValue = question->shownBefore;
    if (code == 1) {  // Create, on the channel that the question named
        // Without a pending question, for example after setProfile cleared it, the channel comes
        // from the field.
        const Text channel = question ? question->channel : shutterDMX_->stringValue();
        ParamControllerInterface* params = doc_ ? doc_->paramController() : nullptr;
        // The parameter is null when there is no parameter controller or the add gives none;
        // moveShutterShortcutsToParam then removes the shutter.
        const std::shared_ptr<ZoKemParam> param = params ? params->addParamWithDMXChannel(channel) : nullptr;
        if (question) setShutterDMXValue(channel);
        moveShutterShortcutsToParam(param);
    } else {  // Ignore
        if (question) setShutterDMXValue(question->channel);
        moveShutterShortcutsToParam(nullptr);
    }
    registerShutterRestore(before, "Change Shutter Channel");
    afterUserEdit("Change Shutter Channel");
}

void ZoKemSideController::runShutterValueAlert() {
    WindowInterface* window = doc_ ? doc_->mainWindow() : nullptr;
    if (!window) return;
    platform::Alert alert;
    alert.message = "No DMX Channel Set";
    alert.defaultButton = "OK";
    alert.informativeText = "A DMX channel must be specified in order to set the shutter shortcut values";
    // The only button is OK; its answer goes to alertEnded with the open-value context.
    raiseSheet(*window, alert, AlertContext::ShutterOpenValueField);
}

void ZoKemSideController::shutterOpenValueEndedEditing() { shutterValueEndedEditing(true); }
void ZoKemSideController::shutterClosedValueEndedEditing() { shutterValueEndedEditing(false); }

void ZoKemSideController::shutterValueEndedEditing(bool open) {
    ZoKemMapping* mapping = profile_ ? profile_->mappings().get() : nullptr;
    const std::shared_ptr<ZoKemShortcut> shortcut =
        !mapping ? nullptr : open ? mapping->shutterOpenShortcut() : mapping->shutterClosedShortcut();
    TextFieldControl& field = open ? *shutterOpen_ : *shutterClosed_;
    UserEdit edit(undoManager());
    if (shortcut) {
        // The value goes through the shortcut's validation: digits only, within the shutter
        // parameter's bit depth; a refused text gives way to the value held.
        Text value = field.stringValue();
        shortcut->validateSelect(value);
        // A refused value stays equal to the one held, so nothing is set or registered, and show()
        // puts the held value back in the field.
        if (!(value == shortcut->select())) {
            const ShutterState before = shutterState();
            shortcut->setSelect(value);
            field.setStringValue(value);
            // Placing the shortcuts on the current shutter parameter again rebuilds the buttons
            // and shortcut placement, since a value may have gone from empty to set or the other
            // way.
            moveShutterShortcutsToParam(mapping->shutterParam());
            registerShutterRestore(before, "Change Shortcut Value");
        }
    }
    bindings_[open ? 0 : 1].show();
    afterUserEdit(nullptr);
}

void ZoKemSideController::moveShutterShortcutsToParam(const std::shared_ptr<ZoKemParam>& param) {
    ZoKemMapping* mapping = profile_ ? profile_->mappings().get() : nullptr;
    ZoKemRepresentation* reps = profile_ ? profile_->representations().get() : nullptr;
    if (!mapping || !reps) return;
    const std::shared_ptr<ZoKemShortcut> open = mapping->shutterOpenShortcut();
    const std::shared_ptr<ZoKemShortcut> closed = mapping->shutterClosedShortcut();
    // Emptiness is judged by the fields' text, not by the shortcuts' stored select values.
    const bool openEmpty = shutterOpen_->stringValue().empty();
    const bool closedEmpty = shutterClosed_->stringValue().empty();

    // The buttons: made when a parameter and a value are there, removed when either is missing.
    const auto button = [&](const char* name, const std::shared_ptr<ZoKemShortcut>& shortcut, bool empty,
                            std::shared_ptr<ZoKemButton> existing, void (ZoKemRepresentation::*install)(std::shared_ptr<ZoKemButton>)) {
        // Otherwise the button is left as it is: one that exists stays while parameter and value
        // are both there, and a missing one stays missing when anything is absent.
        if (!existing && param && !empty && shortcut) {
            auto b = ZoKemElementObject::create<ZoKemButton>(reps);
            b->setName(Text(name));
            b->setValue_id(shortcut->elementID());
            (reps->*install)(b);
        } else if (existing && (!param || empty)) {
            // Every button in the list that isEqual to the existing one is erased.
            std::erase_if(reps->buttons(), [&](const auto& b) { return b && b->isEqual(*existing); });
        }
    };
    button("shutter_open", open, openEmpty, reps->shutterOpenButton(), &ZoKemRepresentation::setShutterOpenButton);
    button("shutter_closed", closed, closedEmpty, reps->shutterClosedButton(),
           &ZoKemRepresentation::setShutterClosedButton);

    const auto takeOut = [&](ZoKemParam& p) {
        if (const auto& range = p.linear_range())
            std::erase_if(range->shortcuts(), [&](const auto& s) { return s && (s == open || s == closed); });
    };
    if (const std::shared_ptr<ZoKemParam> current = mapping->shutterParam()) {
        current->setIsShutterParam(false);
        takeOut(*current);
    }
    if (!param) return;
    param->setIsShutterParam(true);
    // Taking the shortcuts out before appending means a parameter that was already the shutter
    // parameter does not get them twice.
    takeOut(*param);
    if (const std::shared_ptr<ZoKemLinearRange>& range = param->linear_range()) {
        // Open is appended before closed. A range that holds 3 shortcuts, with both values set,
        // ends with open at index 3 and closed at index 4.
        if (!openEmpty && open) range->insertObjectInShortcutsAtIndex(open, range->countOfShortcuts());
        if (!closedEmpty && closed) range->insertObjectInShortcutsAtIndex(closed, range->countOfShortcuts());
    }
}
