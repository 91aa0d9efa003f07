#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/EditorError.h"
#include "editor/ProfileEditCheck.h"
#include "editor/BinaryProfileContents.h"
#include "editor/DocumentFiles.h"
#include "editor/PaneInterfaces.h"
#include "editor/ZoKemValidationError.h"
#include "model/DmxBookkeeping.h"
#include "model/DocumentInterface.h"
#include "platform/ArchiveValue.h"
#include "platform/FileIdentity.h"
#include "platform/Listeners.h"
#include "platform/UndoManager.h"
#include "platform/XmlEventParser.h"

class ResourceCatalog;
class ZoKemProfile;
class ZoKemProfileLoader;
class ZoKemParam;
class ZoKemEncoder;
struct ValidationField;

// The editor's document: one profile edited in one window, without the window system.
//
// The document owns its profile and its undo manager; the profile links back to the document,
// and every undoable setter of the model registers with the document's undo manager. The panes
// of the window are reached through the small interfaces of PaneInterfaces.h, connected
// when the window has been loaded (windowControllerDidLoadNib); before that the document works
// without them: no rows, no fields, no window, and the highest used channel counts the intensity
// parameter alone. The DMX questions of the model are answered by the model's shared
// bookkeeping (DmxBookkeeping).
class MyDocument : public DocumentInterface {
public:
    // A new document: an empty basic profile with the model's defaults, linked to the document.
    MyDocument();
    ~MyDocument() override;
    MyDocument(const MyDocument&) = delete;
    MyDocument& operator=(const MyDocument&) = delete;

    // --- profile and window -------------------------------------------------------------------

    const std::shared_ptr<ZoKemProfile>& profile() const { return profile_; }
    // Replaces the profile (opening a file): clears the undo manager, unlinks the previous profile
    // and lets it go, links the new one. The set of assigned names is built again on its next
    // request. When the window is already loaded, its panes are given the new profile as at
    // load time. A null profile is refused and the document keeps the one it has.
    void setProfile(std::shared_ptr<ZoKemProfile> profile);

    // The name of the window layout.
    static std::string windowNibName() { return "MyDocument"; }
    // Connects the panes and runs the window load steps, with undo registration off so that a new
    // or opened document is not edited and has nothing to undo.
    void windowControllerDidLoadNib(const MyDocumentOutlets& outlets);
    // The window was resized: the side pane lays its sections out again.
    void windowDidResize();

    HeaderControllerInterface* headerController() override { return outlets_.headerController; }
    SideControllerInterface* sideController() const { return outlets_.sideController; }
    ParamControllerInterface* paramController() const { return outlets_.paramController; }
    // The document's window; null before the window is loaded.
    WindowInterface* mainWindow() override { return outlets_.window; }
    platform::UndoManager* undoManager() override { return &undoManager_; }

    // --- edited state ---------------------------------------------------------------------------

    // The change count follows the undo manager: a change or a redo counts up, an undo counts
    // down, and clearing the undo manager (a new profile) or a save (updateChangeCount with
    // Cleared) sets it to 0. The document is edited while the count is not 0, and also once a
    // new change follows an undo past the saved state: that change drops the redo steps that led
    // back to it, so no undo or redo reaches the saved state again until the next save. What the
    // completion before a save adds is a step of its own, which the save point follows: a save
    // that does not go through leaves it counted as an edit.
    int changeCount() const { return changeCount_; }
    // While a save is under way the document answers as it stood before the save: the
    // completion's step and the save point after it are one change, which whoever asks on the
    // way (a window that follows the undo manager) must not show as an edit.
    bool isDocumentEdited() const { return savingNow_ ? editedBeforeSaving_ : editedNow(); }
    void updateChangeCount(platform::UndoManager::Change change);

    // --- notifications --------------------------------------------------------------------------

    // What the document tells its listeners (its window) once the change is complete.
    enum class Change {
        EditedState,      // isDocumentEdited() turned true or false
        ProfileReplaced,  // setProfile put another profile in place
        FileName,         // filePath() changed (opened from or saved to another file)
    };
    using Listener = std::function<void(Change)>;
    // Adds a listener; it listens while the subscription lives (the document may go first).
    [[nodiscard]] platform::Subscription addListener(Listener listener) { return listeners_.add(std::move(listener)); }

    // --- fields that opening a file sets --------------------------------------------------------

    int numOfProfilesInBundle() const { return numOfProfilesInBundle_; }
    void setNumOfProfilesInBundle(int n) { numOfProfilesInBundle_ = n; }
    bool canceledProfileLoad() const { return canceledProfileLoad_; }
    void setCanceledProfileLoad(bool v) { canceledProfileLoad_ = v; }
    // The document is a new profile based on an opened sanctioned profile.
    bool newFromTemplate() const { return newFromTemplate_; }
    void setNewFromTemplate(bool v) { newFromTemplate_ = v; }
    bool loadedFromBinaryFormat() const { return loadedFromBinaryFormat_; }
    void setLoadedFromBinaryFormat(bool v) { loadedFromBinaryFormat_ = v; }
    const platform::Text& originalFileName() const { return originalFileName_; }
    void setOriginalFileName(platform::Text name) { originalFileName_ = std::move(name); }
    const std::string& originalProfileXML() const { return originalProfileXML_; }
    void setOriginalProfileXML(std::string bytes) { originalProfileXML_ = std::move(bytes); }
    // The files of the opened bundle (empty unless a bundle was opened).
    const platform::ArchiveDictionary& inputFileDictionary() const { return inputFileDictionary_; }
    void setInputFileDictionary(platform::ArchiveDictionary d) { inputFileDictionary_ = std::move(d); }
    // The parts of the opened binary profile (none unless a binary profile was opened).
    const std::optional<BinaryProfileContents>& inputBinaryProfile() const { return inputBinaryProfile_; }
    void setInputBinaryProfile(std::optional<BinaryProfileContents> d) { inputBinaryProfile_ = std::move(d); }
    // The profiles found in the opened bundle.
    const std::vector<ProfileInfo>& profileInfo() const { return profileInfo_; }
    // The profile XML that was opened could not be read whole: what could be read was loaded,
    // and the next save is a Save As, so the damaged file is never overwritten.
    bool openedDamagedProfile() const { return openedDamagedProfile_; }
    // The profile XML that was opened holds its profile inside other elements. A profile of this
    // editor's own is saved as its own XML, which holds nothing of those elements, so its next
    // save is a Save As and the file it came from is never replaced by less than it held.
    bool openedWrappedProfile() const { return openedWrappedProfile_; }
    // The profile XML that was opened holds what the model of a profile of this editor's own does
    // not keep (an element, attribute or text it neither reads nor writes, a comment): what that
    // is, in words, or none. Such a profile is saved as its model's own XML, which would cut the
    // file down, so its next save is a Save As. Worked out the first time it is asked for (reading
    // the file again costs about as much as opening it), from the bytes as opened, and kept until a
    // save writes the model's own XML.
    const std::optional<std::string>& openedContentNotKept() const;
    // The profile XML that was opened refers to entities whose text it does not hold (it is in a
    // DTD or another file, which is never read): they were opened as empty text, the user was
    // told so, and the next save is a Save As, so the file keeps its references.
    bool openedUnresolvedEntities() const { return openedUnresolvedEntities_; }

    // The file the document was opened from or last saved to, and its type; empty for a new
    // document that was never saved.
    const std::string& filePath() const { return filePath_; }
    const std::string& fileType() const { return fileType_; }

    // The resources that bundle saves take icon and model files from (the shared catalog unless
    // another one is given; it must outlive the document).
    const ResourceCatalog& resourceCatalog() const;
    void setResourceCatalog(const ResourceCatalog* catalog) { resourceCatalog_ = catalog; }

    // --- opening files (MyDocumentOpening.cpp) --------------------------------------------------
    //
    // How the front end opens a file:
    //     MyDocument doc;
    //     std::shared_ptr<EditorError> error;
    //     if (doc.readFromPath(path, chooser, alerts, &error)) { load the window }
    //     else if (error) { show error->localizedDescription() and drop the document }
    //     else { the user cancelled: drop the document silently }
    // `alerts` shows the modal alerts of opening (there is no document window yet).

    // Opens a file by its extension, compared without regard to letter case: "ZoCtrl" an XML
    // profile, "ZoPBin" a binary profile, anything else a profile bundle. A bundle with one profile
    // opens it; with several the chooser asks once which. A sanctioned profile first asks, through
    // `alerts`, "Open As.." with "New Profile" and "Edit". A profile XML that is not well-formed is
    // loaded as far as it could be read and the user is told so; so is a profile XML that refers
    // to entities whose text it does not hold.
    // True when a profile was loaded. False when it was not: with *error set when the file could
    // not be opened (unreadable file, damaged binary profile with the code 1650, a file that is
    // not a bundle, a bundle or binary profile without any profile), with *error null when the
    // user cancelled the profile selection. A failed open leaves the document's profile as it was.
    bool readFromPath(const std::string& path, ProfileChooserInterface& chooser,
                      platform::AlertPresenter& alerts, std::shared_ptr<EditorError>* error);
    // Loads profile XML bytes as the document's profile (asking "Open As.." for a sanctioned
    // profile), keeps the bytes as opened, and answers how the parse ended.
    platform::XmlParseResult loadXMLProfile(std::string_view bytes, platform::AlertPresenter& alerts);
    // Decodes a binary profile; throws kBinaryProfileErrorCode (std::int16_t) when the bytes
    // fail the checks.
    static BinaryProfileContents readBinaryProfile(std::span<const std::uint8_t> bytes) {
        return ::readBinaryProfile(bytes);
    }
    // The profiles of a bundle's file dictionary: each file whose extension is "ZoCtrl" (any
    // letter case) that the profile peek accepts, in the dictionary's order.
    static std::vector<ProfileInfo> createProfileInfoArray(const platform::ArchiveDictionary& files);
    // Shows the profile-selection sheet for profileInfo(); sets canceledProfileLoad and, when the
    // user chose one, the selection index.
    void showProfileSelectSheet(ProfileChooserInterface& chooser);
    std::size_t profileSelectionIndex() const { return profileSelectionIndex_; }

    // --- saving (MyDocumentSaving.cpp) -----------------------------------------------------------
    //
    // How the front end saves:
    //     switch (doc.determineProperSaveAction()) {
    //     case MyDocument::SaveAction::Save:
    //         ok = doc.confirmSaveInPlace(alerts) && doc.saveToPath(doc.filePath(), doc.fileType(), &error, &alerts);
    //         break;
    //     case MyDocument::SaveAction::SaveAs:
    //         panel offers writableDocumentTypes(); doc.prepareSavePanel(panel); run it;
    //         ok = doc.saveToPath(chosen path, chosen type, &error, &alerts);
    //     case MyDocument::SaveAction::None: the user is back at the field or its question
    //     }
    //     if (!ok && error) doc.presentError(error);  // a failed validation paints the fields

    // None: nothing is to be saved now (the editing of the active field did not end).
    enum class SaveAction { Save, SaveAs, None };
    // The save command: ends the editing of the active field; when it does not end (the field
    // kept its text, or a question about it waits for its answer) it logs "Unable to end editing"
    // and answers None, since a save then would miss what the user typed. Otherwise it answers
    // Save As for a new profile based on a sanctioned one,
    // a profile chosen from a bundle of several, a profile opened from a binary profile, a
    // profile opened from a damaged XML or from XML with entities it could not resolve, a profile
    // of this editor's own opened from XML that wraps it in other elements or holds what its
    // model does not keep, and a document without a file; Save otherwise.
    SaveAction determineProperSaveAction();
    // Proposes the file name: "name - option", or "name" without an option ("Untitled" without a
    // name). Leaves the panel as it is for a profile opened from a binary profile that has an
    // opened file name, and when the field already holds "name - option.ZoProf". Always true.
    bool prepareSavePanel(SavePanelInterface& panel);
    // The name that prepareSavePanel puts into a field holding `current`.
    std::string proposedSaveName(const std::string& current) const;
    // The bytes of a save: completes and validates the profile, then writes the raw XML (the
    // model's own for a basic profile, the merge of its edits onto the XML as opened for a
    // sanctioned one) for kRawProfileType, and a bundle for any other type. None, with
    // *error set, when validation fails (the validation error), the merge fails, the merged XML
    // would not hold every edit the user made (kEditsNotKeptError, naming each such edit)
    // or no bundle could be made.
    // `path` is the file the bytes are for (empty: a new file).
    std::optional<platform::ArchiveBytes> dataOfType(const std::string& typeName, std::shared_ptr<EditorError>* error,
                                                     const std::string& path = {});
    // The bundle of the profile with its files (see binaryBundleToProfileBundle and
    // cleanUpInputFileDictionary); none, with *error set, when it cannot be made. A profile from
    // a bundle saved over that bundle itself (`path`, the file the bundle is for, is the one it
    // was opened from) keeps every file of it but the profile XML it rewrites, other XMLs
    // included; saved to another file, it leaves out the bundle's other profiles (an XML that is
    // no profile stays). Files kept from the opened bundle keep their recorded attributes, the
    // profile XML takes those of the entry it replaces, and the bundle's folders stay.
    std::optional<platform::ArchiveBytes> createProfileBundle(std::shared_ptr<EditorError>* error,
                                                              const std::string& path = {});
    // The files of a binary profile under their bundle names: every file under its path, the model
    // kinds with the extension "zo3d", the configuration under the name the opened XML gives. A
    // file that has no place inside a bundle is left out, and said in *leftOut (when given).
    platform::ArchiveDictionary binaryBundleToProfileBundle(const BinaryProfileContents& d,
                                                            std::vector<std::string>* leftOut = nullptr) const;
    // The files of an opened bundle without its reserved keys, and without its profile XMLs
    // ("ZoCtrl", exact case) unless `keepProfileXMLs`.
    static platform::ArchiveDictionary cleanUpInputFileDictionary(const platform::ArchiveDictionary& d,
                                                                  bool keepProfileXMLs = false);
    // Whether the file at filePath() is no longer the file the document was opened from or last
    // saved to: another program changed it (its modification time, size, device or inode differ
    // from what they were then), replaced it or removed it. A symbolic link is followed to the
    // file it leads to. False for a document without a file.
    bool fileChangedOnDisk() const;
    // Before a save in place: when the file changed on disk, asks through `alerts` whether to
    // replace it anyway ("Save Anyway", the default, or "Cancel", also by Escape). True when the
    // save may go on (the file is as the document left it, or the user chose "Save Anyway", which
    // lets the next saveToPath replace the file as it was when asked); false when the user
    // cancelled, and then nothing is to be written.
    bool confirmSaveInPlace(platform::AlertPresenter& alerts);
    // Saves to a path: dataOfType, then the bytes are written to a temporary file beside the path
    // and renamed over it, so a failed save leaves the file on disk untouched. On success the
    // document takes the path and type, compares with the file it wrote from now on (its
    // identity as written, so that a change made right after the rename shows), and is no
    // longer edited. False with *error set otherwise.
    // A save over the document's own file checks it once more right before the rename: when
    // another program changed it meanwhile (since it was opened or saved, or since the "Save
    // Anyway" of confirmSaveInPlace), the same question is asked through `alerts`. "Cancel" writes
    // nothing: false with no error, the document still edited and still comparing with the file
    // as it last saw it. Without `alerts` the changed file is kept, and the save fails with an error.
    // A bundle that had to leave out a file the profile names (found neither among the resources
    // nor in the opened files) is still saved: true, with *error set to a kSavedWithWarnings
    // error whose recovery suggestion names each such file (a failed save names them the same
    // way); each is also logged. A profile made elsewhere whose XML could not be read whole is
    // written as the model holds it (its edits merged onto the model's own XML, since nothing can
    // be merged onto XML that could not be read): true, with a kSavedWithWarnings error that says
    // what the file leaves out; later saves merge onto what it wrote.
    bool saveToPath(const std::string& path, const std::string& typeName, std::shared_ptr<EditorError>* error,
                    platform::AlertPresenter* alerts = nullptr);
    // What the last bundle save left out, one phrase per file ("the patch icon "X.svg" is neither
    // among the application's resources nor in the opened files").
    const std::vector<std::string>& leftOutFiles() const { return leftOutFiles_; }

    // --- DMX bookkeeping ------------------------------------------------------------------------

    int maxDmxChannel() override;
    platform::Text maxDmxChannelString();
    void updateMaxDmxChannel() override;
    // The side pane's manual-footprint flag; false before the window is loaded.
    bool overrideDmxAutoSet() override;
    bool isUsedDmxChannel(int channel) override;
    platform::Text nextAvailableDmxAddressAfter(const platform::Text& channel) override;
    void incrementDmxChannelsFrom(int channel) override;
    // End of the "DMX Channel Conflict With 16 Bit Value" sheet: 1 ("Increment") moves the
    // channels above the parameter's up, as one undo step; any other answer changes nothing.
    void bitConflictAlertEnded(int code, const std::shared_ptr<ZoKemParam>& context) override;

    // --- lookups --------------------------------------------------------------------------------

    std::shared_ptr<ZoKemParam> getParamWithDMXChannel(const platform::Text& channel,
                                                       bool ignoreSixteenBitParam) override;
    std::shared_ptr<ZoKemParam> getParamWithDMXChannel(const platform::Text& channel);
    std::shared_ptr<ZoKemParam> getParamWithIntDMXChannel(int channel, bool ignoreSixteenBitParam = false);
    std::shared_ptr<ZoKemParam> getParamMatchingEncoder(const ZoKemEncoder& encoder) override;
    std::shared_ptr<ZoKemEncoder> getEncoderMatchingParam(const ZoKemParam& param) override;
    DmxBookkeeping::ParamList getParamsWithSameDmxChanAs(const ZoKemParam& param);
    // The row of the parameter pane that shows the parameter; null before the window is loaded
    // and for the intensity parameter.
    ParamItemInterface* getCollectionViewItemRepresentingParam(const ZoKemParam& param) override;
    // The position of that very parameter in the mapping's list; 0 when it is not there.
    std::size_t indexOfParam(const ZoKemParam& param);

    // --- parameter names in use -----------------------------------------------------------------

    // Built on the first request from the present parameter names other than "None"; afterwards
    // kept up to date only through add and remove.
    const std::set<std::string>& assignedParams();
    std::size_t countOfAssignedParams() { return assignedParams().size(); }
    void addAssignedParamsObject(const platform::Text& name);
    void removeAssignedParamsObject(const platform::Text& name);
    // A number that changes whenever the names in use may have changed (read it after
    // assignedParams). No two sets of names, in any document, ever get the same number, so it
    // can key what is worked out from the names.
    std::uint64_t assignedParamsGeneration() const { return assignedParamsGeneration_; }

    // n letters and digits drawn by the model's identifier generator.
    std::string genRandStringLength(int n) const;

    // --- completion and validation before saving -------------------------------------------------

    // Fills in what the editor does not ask for (fixture type, the missing one of pan and tilt,
    // macro buttons, an edit record and the modification date, and the template-only steps).
    // Always true. The field's editing ends first, and what the user typed closes into a step of
    // its own; the completion is then one step of its own, kCompletionActionName, whose undo
    // takes back all it did (a parameter it added leaves the list and its name is free again)
    // and whose redo does it again. A parameter it adds is a name in use, as one the user names.
    bool preSaveProfileCompletion();
    static constexpr char kCompletionActionName[] = "Complete Profile";
    // Paints the fields white, then checks every rule; null when the profile passes, else one
    // error with every message and every field to paint.
    std::shared_ptr<ZoKemValidationError> preSaveValidations();
    // Sets the background of the header, side and row fields (not the macro table cells).
    void setTextFieldsToColor(const EditorColor& color);

    // The error to present in place of the given one: the validation error becomes a plain error
    // "Cannot save the file. \n" with the buttons "Cancel" and "Ok", the messages of the failed
    // rules as its recovery suggestion ("• message", one per line) and the document as its
    // recovery attempter; any other error is presented as it is.
    std::shared_ptr<EditorError> willPresentError(const std::shared_ptr<EditorError>& error);
    // Paints every field of the error with the error colour, whichever option was chosen. Answers
    // false: the error stands and the document stays unsaved.
    bool attemptRecoveryFromError(const EditorError& error, int optionIndex);
    // Presents the error (after willPresentError) as a sheet on the window: the description as
    // the message, the recovery suggestion as the informative text and the recovery options as
    // the buttons; when the sheet ends, the recovery attempter gets the chosen option (the
    // first option for the default button, the second for the alternate one, the third for the
    // other one). Without a window nothing is shown.
    void presentError(const std::shared_ptr<EditorError>& error);
    // A text field with the document as delegate changed its text: a field painted with the error
    // colour becomes white again.
    void controlTextDidChange(TextFieldInterface& field);

    // --- failures -------------------------------------------------------------------------------

    // No exception from the model or a pane (NoProfileFound from an element that no longer
    // belongs to a profile, memory running out) leaves a public entry of the document: the entry
    // stops, answers as it does when there is nothing to do (false, 0, null, absent), and the
    // failure is logged and kept here, with the entry's name ("incrementDmxChannelsFrom: Element
    // isn't attached to a profil!"). Empty until an entry fails.
    const std::string& lastError() const { return lastError_; }

private:
    // Runs the body of a public entry, containing any exception as lastError() describes.
    template <class F>
    void contained(const char* entry, F&& body) noexcept {
        try {
            body();
        } catch (const std::exception& e) {
            noteFailure(entry, e.what());
        } catch (...) {
            noteFailure(entry, "unknown failure");
        }
    }
    template <class R, class F>
    R containedOr(const char* entry, R fallback, F&& body) noexcept {
        try {
            return body();
        } catch (const std::exception& e) {
            noteFailure(entry, e.what());
        } catch (...) {
            noteFailure(entry, "unknown failure");
        }
        return fallback;
    }
    void noteFailure(const char* entry, const char* what) noexcept;
    // loadXMLProfile, for bytes whose profile type is known, and that `loaded` (when given, not in
    // template mode) has loaded already.
    platform::XmlParseResult loadXMLProfile(std::string_view bytes, platform::AlertPresenter& alerts, bool basic,
                                            ZoKemProfileLoader* loaded);
    // The body of saveToPath.
    bool writeToPath(const std::string& path, const std::string& typeName, std::shared_ptr<EditorError>* error,
                     platform::AlertPresenter* alerts);
    // Whether a file of that identity is the one the document opened or last saved.
    bool isRecordedFile(const std::optional<platform::FileIdentity>& now) const;
    // Asks whether to replace the document's file, which another program changed: true for "Save
    // Anyway".
    bool askToReplaceChangedFile(platform::AlertPresenter& alerts) const;
    bool completeProfile();
    // What the completion may change, and putting it back (the completion's undo and redo).
    struct CompletionState;
    CompletionState completionState() const;
    void restoreCompletionState(const CompletionState& state);
    // The completion's changes themselves.
    void fillInCompletion();
    std::shared_ptr<ZoKemValidationError> validateProfile();
    // The field of the window that a validation finding points at, given the row of its
    // parameter (getCollectionViewItemRepresentingParam's); null when there is none (no window, a
    // parameter without a row).
    TextFieldRef windowFieldOf(const ValidationField& field, const ParamItemInterface* row);
    void paintTextFields(const EditorColor& color);
    void presentErrorSheet(const std::shared_ptr<EditorError>& error);
    // The merge of a sanctioned profile's edits onto the XML as opened, when it holds every edit
    // made since the profile was opened; none, with *error set, when the merge fails or some
    // edit would be lost.
    std::optional<std::string> mergedProfileXML(std::shared_ptr<EditorError>* error);
    // Takes the values the user edits, as the profile now shows them: done when a profile has
    // been opened and when the window has shown it.
    void noteOpenedValues();

    DmxBookkeeping books() const { return DmxBookkeeping(*profile_); }
    // Runs f on the bookkeeping of the profile with the parameters that the parameter pane shows
    // (none before the window is loaded), which the highest used channel counts.
    template <class F>
    auto withShownParams(F&& f) const {
        if (!outlets_.paramController) return f(DmxBookkeeping(*profile_));
        const DmxBookkeeping::ParamList shown = outlets_.paramController->arrangedParams();
        return f(DmxBookkeeping(*profile_, &shown));
    }
    void linkProfile();
    // Takes the file the document was opened from or saved to, telling the listeners when it is
    // another one.
    void setFilePath(std::string path);
    // The window load steps that give the panes the profile (undo registration off).
    void showProfileInPanes();
    // Adds a basic profile's icon or model file to a bundle's files: from the resources, else
    // from the opened bundle or binary profile; a name found nowhere adds nothing (false).
    bool addBasicProfileFile(platform::ArchiveDictionary& resources, const std::string& fileName) const;

    std::shared_ptr<ZoKemProfile> profile_;
    platform::UndoManager undoManager_;
    // The document follows its undo manager for its edited state.
    platform::Subscription undoChanges_;
    platform::ListenerList<Change> listeners_;
    MyDocumentOutlets outlets_;
    std::set<std::string> assignedParams_;
    bool assignedParamsBuilt_ = false;
    std::uint64_t assignedParamsGeneration_ = 0;
    int changeCount_ = 0;
    // The saved state can no longer be reached by undo or redo.
    bool savedStateLost_ = false;
    // A save is under way: its listeners hear of the edited state once it is over (the
    // completion's step and the save point after it are one change to them).
    bool savingNow_ = false;
    bool editedBeforeSaving_ = false;
    bool editedNow() const { return changeCount_ != 0 || savedStateLost_; }

    int numOfProfilesInBundle_ = 1;
    bool canceledProfileLoad_ = false;
    bool newFromTemplate_ = false;
    bool loadedFromBinaryFormat_ = false;
    platform::Text originalFileName_;
    std::string originalProfileXML_;
    // The values the user edits, as the profile was opened and shown.
    ProfileEditValues openedValues_;
    std::string lastError_;

    platform::ArchiveDictionary inputFileDictionary_;
    // The path of the bundle that inputFileDictionary_ was read from.
    std::string inputBundlePath_;
    std::optional<BinaryProfileContents> inputBinaryProfile_;
    std::vector<ProfileInfo> profileInfo_;
    std::size_t profileSelectionIndex_ = 0;
    bool openedDamagedProfile_ = false;
    bool openedWrappedProfile_ = false;
    // openedContentNotKept's answer, or that it is still to be worked out. reset() tells that the
    // file holds nothing the model does not keep (a save wrote the model's own XML).
    struct ContentNotKept {
        bool pending = false;
        std::optional<std::string> what;
        void reset() {
            pending = false;
            what.reset();
        }
    };
    mutable ContentNotKept openedContentNotKept_;
    bool openedUnresolvedEntities_ = false;
    std::string filePath_;
    std::string fileType_;
    // The file at filePath_ as the document opened or last saved it; none when it could not be
    // looked at.
    std::optional<platform::FileIdentity> fileIdentity_;
    // The file as it was when the user said "Save Anyway" (none inside: there was no file), which
    // the save that follows may replace; empty when no such answer waits for its save.
    std::optional<std::optional<platform::FileIdentity>> replaceAgreed_;
    const ResourceCatalog* resourceCatalog_ = nullptr;
    std::vector<std::string> leftOutFiles_;
    // The profile XML that the save under way writes in place of a merge onto XML that could not
    // be read whole (see mergedProfileXML): what later saves merge onto once it is written.
    std::optional<std::string> writtenFromDamagedXML_;
};
