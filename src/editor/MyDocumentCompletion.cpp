// The document's work before saving: completing the profile, validating it (the rules themselves
// are the pass of ProfileValidation.h, which reads no pane), and presenting and painting the
// fields of a failed validation.

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "editor/Controls.h"
#include "editor/MyDocument.h"
#include "editor/ProfileValidation.h"
#include "model/ZoKemButton.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemCommon.h"
#include "model/ZoKemControlMacros.h"
#include "model/ModelError.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemRepresentation.h"
#include "model/ZoKemStep.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"
#include "platform/XMLDate.h"

using platform::Text;

namespace {

void paint(const TextFieldRef& field, const EditorColor& color) {
    if (field) field->setBackgroundColor(color);
}

// A macro step and the parameter name it holds.
using StepName = std::pair<std::shared_ptr<ZoKemStep>, Text>;

std::vector<StepName> stepNames(const ZoKemProfile& profile) {
    std::vector<StepName> out;
    const ZoKemControlMacros* macros = profile.control_macros().get();
    if (!macros) return out;
    for (const auto& macro : {macros->douseMacro(), macros->strikeMacro(), macros->resetMacro()}) {
        if (!macro) continue;
        for (const auto& object : macro->macroObjects())
            if (auto step = std::dynamic_pointer_cast<ZoKemStep>(object)) out.emplace_back(step, step->param_name());
    }
    return out;
}

} // namespace

// --- completion ------------------------------------------------------------------------------

bool MyDocument::preSaveProfileCompletion() {
    // A completion that fails part-way answers false: the profile is not fit to be saved.
    return containedOr("preSaveProfileCompletion", false, [&] { return completeProfile(); });
}

// Everything that the completion may change, for its undo: the lists it adds to are kept whole
// (so that undo takes an added parameter out of the list, not only its values), the values it
// sets without undo as they are.
struct MyDocument::CompletionState {
    std::shared_ptr<ZoKemProfile> profile;
    Text type, tags, modDate, icon, intensityLabel;
    std::vector<std::shared_ptr<ZoKemParam>> params;
    std::vector<std::shared_ptr<ZoKemEncoder>> encoders;
    std::vector<std::shared_ptr<ZoKemButton>> buttons;
    std::vector<std::shared_ptr<ZoKemEdit>> edits;
    std::optional<ZoKemInfo3D::ModelState> model;
};

MyDocument::CompletionState MyDocument::completionState() const {
    CompletionState s;
    s.profile = profile_;
    const ZoKemProfile& p = *profile_;
    s.type = p.type();
    s.tags = p.tags();
    if (const ZoKemMapping* mapping = p.mappings().get()) {
        s.params = mapping->params();
        if (mapping->intensityParam()) s.intensityLabel = mapping->intensityParam()->short_label();
    }
    if (const ZoKemRepresentation* reps = p.representations().get()) {
        s.encoders = reps->encoders();
        s.buttons = reps->buttons();
    }
    if (const ZoKemChronicle* chronicle = p.chronicle().get()) {
        s.edits = chronicle->edits();
        s.modDate = chronicle->mod_date();
    }
    if (p.patch()) s.icon = p.patch()->icon();
    if (p.info_3d()) s.model = p.info_3d()->modelState();
    return s;
}

void MyDocument::restoreCompletionState(const CompletionState& s) {
    ZoKemProfile& p = *s.profile;
    p.setType(s.type);
    p.setTags(s.tags);
    if (ZoKemMapping* mapping = p.mappings().get()) {
        // A parameter that comes or goes takes its name in or out of the names in use, as one
        // that the user adds or removes does, and every row offers the names that are free.
        const std::vector<std::shared_ptr<ZoKemParam>> leaving = mapping->params();
        const auto named = [](const std::shared_ptr<ZoKemParam>& param) {
            const Text name = param ? param->param_name() : Text();
            return name.present() && !(name == "None") ? name : Text();
        };
        // Looked up by address, so that the undo of a large profile's completion stays linear.
        using ParamSet = std::unordered_set<const ZoKemParam*>;
        const auto addresses = [](const std::vector<std::shared_ptr<ZoKemParam>>& list) {
            ParamSet set;
            set.reserve(list.size());
            for (const auto& param : list) set.insert(param.get());
            return set;
        };
        const ParamSet coming = addresses(s.params), going = addresses(leaving);
        mapping->params() = s.params;
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        for (const auto& param : leaving)
            if (const Text name = named(param); name.present() && !coming.contains(param.get())) {
                removeAssignedParamsObject(name);
                center.post(kemParamSelectionChangeNotification, this, {{kemOldParamNameKey, name.str()}});
            }
        for (const auto& param : s.params)
            if (const Text name = named(param); name.present() && !going.contains(param.get())) addAssignedParamsObject(name);
        center.post(kemParamSelectionChangeNotification, this);
        if (mapping->intensityParam()) mapping->intensityParam()->setShort_labelNoUndo(s.intensityLabel);
    }
    if (ZoKemRepresentation* reps = p.representations().get()) {
        reps->encoders() = s.encoders;
        reps->buttons() = s.buttons;
    }
    if (ZoKemChronicle* chronicle = p.chronicle().get()) {
        while (chronicle->countOfEdits() > 0) chronicle->removeObjectFromEditsAtIndex(chronicle->countOfEdits() - 1);
        for (const auto& edit : s.edits) chronicle->insertObjectInEditsAtIndex(edit, chronicle->countOfEdits());
        chronicle->setMod_date(s.modDate);
    }
    if (p.patch()) p.patch()->setIconNoUndo(s.icon);
    if (p.info_3d() && s.model) p.info_3d()->setModelStateNoUndo(*s.model);
}

bool MyDocument::completeProfile() {
    // End field editing, so that the text being typed reaches the model, as a step of the
    // user's own: the completion is the next step.
    if (outlets_.window) outlets_.window->endEditing();
    undoManager_.endEventGroup();

    // The completion is one step that the user can undo and redo as a whole: what it adds is
    // kept out of the undo manager while it works, and its undo puts back everything as it was
    // (a parameter it added leaves the list, so no blank row stays).
    const CompletionState before = completionState();
    const auto record = [&] {
        const platform::UndoGroup step(&undoManager_);
        platform::registerStateRestore(
            &undoManager_, before, [this] { return completionState(); },
            [this](const CompletionState& s) { restoreCompletionState(s); });
        nameOpenUndoGroup(&undoManager_, kCompletionActionName);
    };
    try {
        const platform::UndoRegistrationDisabler quiet(&undoManager_);
        fillInCompletion();
    } catch (...) {
        // What was done before the failure can be undone all the same.
        record();
        throw;
    }
    record();
    return true;
}

void MyDocument::fillInCompletion() {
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
        // Its name is in use, as that of a parameter the user names: no other row offers it.
        addAssignedParamsObject(name);
        platform::NotificationCenter::defaultCenter().post(kemParamSelectionChangeNotification, this);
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
}

// --- validation ------------------------------------------------------------------------------

void MyDocument::setTextFieldsToColor(const EditorColor& color) {
    contained("setTextFieldsToColor", [&] { paintTextFields(color); });
}

void MyDocument::paintTextFields(const EditorColor& color) {
    if (const HeaderControllerInterface* header = outlets_.headerController) {
        paint(header->nameTextField(), color);
        paint(header->shortNameTextField(), color);
        paint(header->dmxTextField(), color);
    }
    if (const SideControllerInterface* side = outlets_.sideController) {
        paint(side->shutterDMXField(), color);
        paint(side->shutterOpenValueField(), color);
        paint(side->shutterClosedValueField(), color);
        paint(side->dmxFootPrintTextField(), color);
    }
    if (const ParamControllerInterface* params = outlets_.paramController) {
        for (const ParamItemInterface* row : params->paramItems()) {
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
                                                  std::vector<TextFieldRef>{});
}

std::shared_ptr<ZoKemValidationError> MyDocument::validateProfile() {
    setTextFieldsToColor(EditorColor::whiteColor());
    // Macro cells painted by an earlier pass are not in that list: they start white as well.
    if (SideControllerInterface* pane = outlets_.sideController)
        for (MacroTableInterface* table : {pane->douseTable(), pane->startTable(), pane->resetTable()})
            if (table) table->resetPaintedCells();

    return withShownParams([&](const DmxBookkeeping& dmx) -> std::shared_ptr<ZoKemValidationError> {
        // The names copied into macro steps change the profile: their undo puts the names back
        // (before a save, as part of the completion's step).
        const std::vector<StepName> namesBefore = stepNames(*profile_);
        nameMacroStepsAfterTheirParameters(*profile_, dmx);
        if (namesBefore != stepNames(*profile_))
            platform::registerStateRestore(&undoManager_, namesBefore, [this] { return stepNames(*profile_); },
                                           [](const std::vector<StepName>& names) {
                                               for (const auto& [step, name] : names) step->setParam_name(name);
                                           });
        const TextFieldRef shutterField = outlets_.sideController ? outlets_.sideController->shutterDMXField() : nullptr;
        const ValidationInput input{dmx, newFromTemplate_, shutterField ? shutterField->stringValue() : Text(""),
                                    overrideDmxAutoSet()};
        // The rows by the parameter they show, indexed once for all the findings.
        const std::vector<ParamItemInterface*> items =
            outlets_.paramController ? outlets_.paramController->paramItems() : std::vector<ParamItemInterface*>();
        const DmxBookkeeping::RowIndex rows(dmx, std::vector<ParamRowInterface*>(items.begin(), items.end()));
        std::vector<std::string> messages;
        std::vector<TextFieldRef> fields;
        for (ValidationFinding& finding : validationFindings(*profile_, input)) {
            if (finding.message) messages.push_back(std::move(*finding.message));
            const std::optional<std::size_t> row =
                finding.field.param ? rows.positionOfRowRepresenting(*finding.field.param) : std::nullopt;
            // A field that does not exist (no window, no row) is left out.
            if (TextFieldRef field = windowFieldOf(finding.field, row ? items[*row] : nullptr))
                fields.push_back(std::move(field));
        }
        if (messages.empty()) return nullptr;
        return std::make_shared<ZoKemValidationError>(std::move(messages), std::move(fields));
    });
}

TextFieldRef MyDocument::windowFieldOf(const ValidationField& field, const ParamItemInterface* row) {
    using Kind = ValidationField::Kind;
    const HeaderControllerInterface* header = outlets_.headerController;
    const SideControllerInterface* side = outlets_.sideController;
    switch (field.kind) {
    case Kind::None: return nullptr;
    case Kind::HeaderName: return header ? header->nameTextField() : nullptr;
    case Kind::HeaderShortName: return header ? header->shortNameTextField() : nullptr;
    case Kind::HeaderDmx: return header ? header->dmxTextField() : nullptr;
    case Kind::SideShutterDMX: return side ? side->shutterDMXField() : nullptr;
    case Kind::SideFootPrint: return side ? side->dmxFootPrintTextField() : nullptr;
    case Kind::MacroStepCell: {
        MacroTableInterface* table = !side                                       ? nullptr
                                     : field.table == ValidationMacroTable::Douse ? side->douseTable()
                                     : field.table == ValidationMacroTable::Start ? side->startTable()
                                                                                  : side->resetTable();
        if (!table || field.step > static_cast<std::size_t>(INT_MAX)) return nullptr;
        return table->preparedCellAtColumn(1, static_cast<int>(field.step));
    }
    case Kind::RowDmx: return row ? row->dmxTextField() : nullptr;
    case Kind::RowHome: return row ? row->homeTextField() : nullptr;
    case Kind::RowTopShortcutValue: return row ? row->topShortcutValueTextField() : nullptr;
    case Kind::RowBottomShortcutValue: return row ? row->bottomShortcutValueTextField() : nullptr;
    case Kind::RowLabel: return row ? row->labelTextField() : nullptr;
    }
    return nullptr;
}

// --- presenting a failed validation ----------------------------------------------------------

std::shared_ptr<EditorError> MyDocument::willPresentError(const std::shared_ptr<EditorError>& error) {
    if (!error || error->domain() != kCocoaErrorDomain || error->code() != kSaveValidationErrorCode)
        return error;
    EditorError::UserInfo info = error->userInfo();
    info.localizedDescription = "Cannot save the file. \n";
    // What failed, one message per line: not every rule has a field to paint.
    info.recoverySuggestion = ZoKemValidationError::bulletedLines(info.errorArray);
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

void MyDocument::controlTextDidChange(TextFieldInterface& field) {
    contained("controlTextDidChange", [&] {
        if (field.backgroundColor() == EditorColor::errorColor()) field.setBackgroundColor(EditorColor::whiteColor());
    });
}
