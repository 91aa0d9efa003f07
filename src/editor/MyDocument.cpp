#include "editor/MyDocument.h"

#include "editor/Controls.h"
#include "model/LinkIdentifier.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "platform/SystemLog.h"

using platform::Text;

MyDocument::MyDocument() : profile_(ZoKemProfile::create()) {
    undoChanges_ = undoManager_.addListener([this](platform::UndoManager::Change change) { updateChangeCount(change); });
    profile_->setIsBasicProfile(true);
    linkProfile();
}

MyDocument::~MyDocument() {
    // Undo actions hold elements of the profile alive: clear them before the profile goes.
    undoChanges_.reset();
    undoManager_.removeAllActions();
    if (profile_) profile_->setMyDoc(nullptr);
}

namespace {

// Numbers the sets of assigned names of every document in turn.
std::uint64_t nextAssignedParamsGeneration() {
    static std::uint64_t last = 0;
    return ++last;
}

} // namespace

void MyDocument::linkProfile() {
    profile_->setMyDoc(this);
    assignedParams_.clear();
    assignedParamsBuilt_ = false;
    assignedParamsGeneration_ = nextAssignedParamsGeneration();
}

void MyDocument::setProfile(std::shared_ptr<ZoKemProfile> profile) {
    if (!profile || profile == profile_) return;
    undoManager_.removeAllActions();
    profile_->setMyDoc(nullptr);
    profile_ = std::move(profile);
    linkProfile();
    // The panes of a loaded window hold links to the profile: give them the new one.
    if (outlets_.headerController || outlets_.sideController || outlets_.paramController)
        contained("setProfile", [&] { showProfileInPanes(); });
    noteOpenedValues();
    listeners_.notify(Change::ProfileReplaced);
}

void MyDocument::noteFailure(const char* entry, const char* what) noexcept {
    lastError_ = std::string(entry) + ": " + what;
    platform::systemLog("MyDocument " + lastError_);
}

void MyDocument::updateChangeCount(platform::UndoManager::Change change) {
    const bool wasEdited = isDocumentEdited();
    switch (change) {
    case platform::UndoManager::Change::Done:
        // The saved state lay among the redo steps, which a new change throws away.
        if (changeCount_ < 0) savedStateLost_ = true;
        ++changeCount_;
        break;
    case platform::UndoManager::Change::Redone: ++changeCount_; break;
    case platform::UndoManager::Change::Undone: --changeCount_; break;
    case platform::UndoManager::Change::Cleared:
        changeCount_ = 0;
        savedStateLost_ = false;
        break;
    case platform::UndoManager::Change::GroupClosed: break;
    }
    // (During a save the document answers as it stood before it: the save tells at its end.)
    if (isDocumentEdited() != wasEdited) listeners_.notify(Change::EditedState);
}

void MyDocument::setFilePath(std::string path) {
    if (path == filePath_) return;
    filePath_ = std::move(path);
    listeners_.notify(Change::FileName);
}

// --- window ----------------------------------------------------------------------------------

void MyDocument::windowControllerDidLoadNib(const MyDocumentOutlets& outlets) {
    outlets_ = outlets;
    contained("windowControllerDidLoadNib", [&] {
        if (outlets_.appDelegate) outlets_.appDelegate->setCurrentDocument(this);
        showProfileInPanes();
    });
    // What the panes set while showing the profile is no edit of the user's.
    noteOpenedValues();
}

void MyDocument::showProfileInPanes() {
    // Showing the profile is not an edit: nothing that the panes set up here can be undone.
    platform::UndoRegistrationDisabler quiet(&undoManager_);

    if (HeaderControllerInterface* header = outlets_.headerController) {
        header->setProfile(profile_.get());
        header->setMyDoc(this);
        if (!profile_->isBasicProfile() || newFromTemplate_)
            header->deselectSegments();
        else
            header->showIntensitySettings();
    }
    if (SideControllerInterface* side = outlets_.sideController) {
        side->setProfile(profile_.get());
        side->setMyDoc(this);
    }
    if (ParamControllerInterface* params = outlets_.paramController) {
        params->setProfile(profile_.get());
        params->setMyDoc(this);
    }
    if (SideControllerInterface* side = outlets_.sideController) {
        const ZoKemMapping* mapping = profile_->mappings().get();
        std::shared_ptr<ZoKemParam> shutter = mapping ? mapping->shutterParam() : nullptr;
        side->setShutterDMXValue(shutter ? shutter->dmx_channel() : Text());
        // A footprint wider than the channels in use (channels the fixture leaves unused at its
        // end) was entered by hand: it is shown so and kept, where following the channels would
        // cut it down without the user's word. One narrower than the channels in use, or none,
        // follows the channels as every count that is not entered by hand does.
        if (mapping && !side->autoDmxOverride()) {
            const Text& stored = mapping->number_of_dmx_channels();
            if (stored.present() && stored.intValue() > maxDmxChannel()) side->setAutoDmxOverride(true);
        }
    }
    updateMaxDmxChannel();
}

void MyDocument::windowDidResize() {
    contained("windowDidResize", [&] {
        if (outlets_.sideController) outlets_.sideController->layoutSideView();
    });
}

// --- DMX bookkeeping -------------------------------------------------------------------------

int MyDocument::maxDmxChannel() {
    return containedOr("maxDmxChannel", 0, [&] {
        return withShownParams([](const DmxBookkeeping& b) { return b.maxDmxChannel(); });
    });
}

Text MyDocument::maxDmxChannelString() { return platform::stringWithInt(maxDmxChannel()); }

void MyDocument::updateMaxDmxChannel() {
    contained("updateMaxDmxChannel", [&] {
        // While undoing or redoing, the step being replayed puts the count back as it found or
        // made it: working it out anew would follow whether the count is set by hand now, not
        // when the step was made.
        if (isReplaying(&undoManager_)) return;
        const std::shared_ptr<ZoKemMapping> mapping = profile_->mappings();
        const Text before = mapping ? mapping->number_of_dmx_channels() : Text();
        const bool overridden = overrideDmxAutoSet();
        withShownParams([overridden](const DmxBookkeeping& b) { b.updateMaxDmxChannel(overridden); });
        // The count that follows the channels changes with the step that moved them, and its undo
        // puts it back as it was, even where the count is no longer worked out (once the user
        // sets it by hand).
        if (mapping && !(before == mapping->number_of_dmx_channels()))
            platform::registerStateRestore(
                &undoManager_, before, [mapping] { return mapping->number_of_dmx_channels(); },
                [mapping](const Text& count) { mapping->setNumber_of_dmx_channelsNoCheck(count); });
    });
}

bool MyDocument::overrideDmxAutoSet() {
    return containedOr("overrideDmxAutoSet", false,
                       [&] { return outlets_.sideController && outlets_.sideController->autoDmxOverride(); });
}

bool MyDocument::isUsedDmxChannel(int channel) {
    return containedOr("isUsedDmxChannel", false, [&] { return books().isUsedDmxChannel(channel); });
}

Text MyDocument::nextAvailableDmxAddressAfter(const Text& channel) {
    return containedOr("nextAvailableDmxAddressAfter", Text(),
                       [&] { return books().nextAvailableDmxAddressAfter(channel); });
}

void MyDocument::incrementDmxChannelsFrom(int channel) {
    contained("incrementDmxChannelsFrom", [&] { books().incrementDmxChannelsFrom(channel); });
}

void MyDocument::bitConflictAlertEnded(int code, const std::shared_ptr<ZoKemParam>& context) {
    contained("bitConflictAlertEnded", [&] { books().bitConflictAlertEnded(code, context); });
}

// --- lookups ---------------------------------------------------------------------------------

std::shared_ptr<ZoKemParam> MyDocument::getParamWithDMXChannel(const Text& channel, bool ignoreSixteenBitParam) {
    return containedOr("getParamWithDMXChannel", std::shared_ptr<ZoKemParam>(),
                       [&] { return books().getParamWithDMXChannel(channel, ignoreSixteenBitParam); });
}

std::shared_ptr<ZoKemParam> MyDocument::getParamWithDMXChannel(const Text& channel) {
    return getParamWithDMXChannel(channel, false);
}

std::shared_ptr<ZoKemParam> MyDocument::getParamWithIntDMXChannel(int channel, bool ignoreSixteenBitParam) {
    return containedOr("getParamWithIntDMXChannel", std::shared_ptr<ZoKemParam>(),
                       [&] { return books().getParamWithIntDMXChannel(channel, ignoreSixteenBitParam); });
}

std::shared_ptr<ZoKemParam> MyDocument::getParamMatchingEncoder(const ZoKemEncoder& encoder) {
    return containedOr("getParamMatchingEncoder", std::shared_ptr<ZoKemParam>(),
                       [&] { return books().getParamMatchingEncoder(encoder); });
}

std::shared_ptr<ZoKemEncoder> MyDocument::getEncoderMatchingParam(const ZoKemParam& param) {
    return containedOr("getEncoderMatchingParam", std::shared_ptr<ZoKemEncoder>(),
                       [&] { return books().getEncoderMatchingParam(param); });
}

DmxBookkeeping::ParamList MyDocument::getParamsWithSameDmxChanAs(const ZoKemParam& param) {
    return containedOr("getParamsWithSameDmxChanAs", DmxBookkeeping::ParamList(),
                       [&] { return books().getParamsWithSameDmxChanAs(param); });
}

ParamItemInterface* MyDocument::getCollectionViewItemRepresentingParam(const ZoKemParam& param) {
    return containedOr("getCollectionViewItemRepresentingParam", static_cast<ParamItemInterface*>(nullptr),
                       [&]() -> ParamItemInterface* {
                           if (!outlets_.paramController) return nullptr;
                           const std::vector<ParamItemInterface*> items = outlets_.paramController->paramItems();
                           const std::vector<ParamRowInterface*> rows(items.begin(), items.end());
                           ParamRowInterface* found = books().rowRepresentingParam(rows, param);
                           if (!found) return nullptr;
                           for (ParamItemInterface* item : items)
                               if (static_cast<ParamRowInterface*>(item) == found) return item;
                           return nullptr;
                       });
}

std::size_t MyDocument::indexOfParam(const ZoKemParam& param) {
    return containedOr("indexOfParam", std::size_t{0}, [&] { return books().indexOfParam(param); });
}

// --- parameter names in use ------------------------------------------------------------------

const std::set<std::string>& MyDocument::assignedParams() {
    if (!assignedParamsBuilt_) {
        assignedParamsBuilt_ = true;
        contained("assignedParams", [&] {
            if (const ZoKemMapping* mapping = profile_->mappings().get())
                for (const auto& p : mapping->params()) {
                    if (!p) continue;
                    const Text name = p->param_name();
                    if (name.present() && !(name == "None")) assignedParams_.insert(name.str());
                }
        });
        assignedParamsGeneration_ = nextAssignedParamsGeneration();
    }
    return assignedParams_;
}

void MyDocument::addAssignedParamsObject(const Text& name) {
    assignedParams();
    contained("addAssignedParamsObject", [&] {
        if (name.present()) assignedParams_.insert(name.str());
    });
    assignedParamsGeneration_ = nextAssignedParamsGeneration();
}

void MyDocument::removeAssignedParamsObject(const Text& name) {
    assignedParams();
    if (name.present()) assignedParams_.erase(name.str());
    assignedParamsGeneration_ = nextAssignedParamsGeneration();
}

std::string MyDocument::genRandStringLength(int n) const { return LinkIdentifier::genRandStringLength(n); }
