// Saving the document: Save or Save As, the proposed file name, and the bytes of a raw profile
// XML or of a profile bundle with the profile's files.

#include <cctype>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "bundle/BundleStrings.h"
#include "bundle/BundleKeys.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "editor/EditorFiles.h"
#include "editor/MyDocument.h"
#include "editor/ResourceCatalog.h"
#include "model/DetermineProfileType.h"
#include "model/ProfileMerge.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfile.h"
#include "platform/PathSafety.h"
#include "platform/SaveFile.h"
#include "platform/SystemLog.h"

using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;
using platform::Text;

namespace {

constexpr char kUntitled[] = "Untitled";

ArchiveBytes bytesOf(std::string_view text) { return ArchiveBytes(text.begin(), text.end()); }

// Whether two paths name one file: the same path once links, "." and ".." are resolved. An
// empty path names none.
bool isSameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ea, eb;
    const std::filesystem::path ca = std::filesystem::weakly_canonical(a, ea);
    const std::filesystem::path cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// A file name made from profile values: a "/" would make it a path, so it becomes "-".
std::string plainFileName(std::string name) {
    for (char& c : name)
        if (c == '/' || c == '\0') c = '-';
    return name;
}

// A relative path that stays inside the bundle, by the rule that unbundling applies to keys.
// Paths read from a binary profile become bundle keys only when they are such paths.
bool isInsideBundlePath(std::string_view path) { return !platform::unsafeRelativePathReason(path); }

// The kinds of file records that hold model records rather than drawings.
bool isModelKind(const Text& kind) {
    return kind == "model_3d_whole" || kind == "model_3d_head" || kind == "model_3d_yoke" || kind == "model_3d_hook";
}

// The bundle name of a binary profile's file: its path, with "zo3d" in place of the extension for
// the model kinds.
std::string bundleNameOfRecord(const BinaryProfileFile& file) {
    std::string name = file.path.str();
    if (!isModelKind(file.kind)) return name;
    const std::string_view ext = bundle::pathExtension(name);
    if (!ext.empty()) name.resize(name.size() - ext.size() - 1);
    return name + ".zo3d";
}

// The text without blanks and hyphens at either end.
std::string trimmedBlanksAndHyphens(const std::optional<Text>& text) {
    if (!text || !text->present()) return std::string();
    const std::string& s = text->str();
    const std::size_t first = s.find_first_not_of(" \t-");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t-") - first + 1);
}

// "Manufacturer - Name - Option.ZoCtrl" from a binary profile's identity; an option only with a
// name, "Untitled" when the identity is empty.
std::string binaryProfileXMLName(const BinaryProfileContents& d) {
    const std::string manufacturer = trimmedBlanksAndHyphens(d.manufacturer);
    const std::string name = trimmedBlanksAndHyphens(d.fixtureName);
    const std::string option = trimmedBlanksAndHyphens(d.option);
    std::string file = manufacturer;
    if (!name.empty()) {
        if (!file.empty()) file += " - ";
        file += name;
        if (!option.empty()) file += " - " + option;
    }
    if (file.empty()) file = kUntitled;
    return plainFileName(file) + "." + kProfileExtension;
}

std::shared_ptr<EditorError> saveError(int code, const std::string& description) {
    return documentError(code, description);
}

// An error of a save whose bundle had to leave files out: they are its detail, one sentence each.
std::shared_ptr<EditorError> withLeftOutFiles(std::shared_ptr<EditorError> error, const std::vector<std::string>& leftOut) {
    if (!error || leftOut.empty()) return error;
    EditorError::UserInfo info = error->userInfo();
    // Whatever the error already says in detail (the edits a save would lose) comes first.
    std::string detail = info.recoverySuggestion.value_or("");
    if (!detail.empty()) detail += "\n\n";
    bool first = true;
    for (const std::string& phrase : leftOut) {
        if (!first) detail += '\n';
        first = false;
        detail += static_cast<char>(std::toupper(static_cast<unsigned char>(phrase.front())));
        detail += phrase.substr(1) + ".";
    }
    info.recoverySuggestion = std::move(detail);
    return std::make_shared<EditorError>(error->domain(), error->code(), std::move(info));
}

// The outcome of the save of a profile opened from XML that could not be read whole, written as
// the editor holds it.
std::shared_ptr<EditorError> damagedProfileSavedNote(const std::string& path, const std::string& damagedName) {
    EditorError::UserInfo info;
    info.localizedDescription = "\"" + lastPathComponent(path) +
                                "\" was saved without what could not be read of the damaged profile.";
    info.recoverySuggestion =
        "The profile was written as the editor holds it: what could be read of \"" + damagedName +
        "\", with your edits. The rest of that file could not be read, and it is not in the saved file, nor is "
        "anything of the part that was read that the editor does not keep. \"" + damagedName +
        "\" is left as it is.";
    return std::make_shared<EditorError>(kDocumentErrorDomain, kSavedWithWarnings, std::move(info));
}

// The refusal of a save whose file cannot keep some of the user's edits, naming each of them.
std::shared_ptr<EditorError> editsNotKeptError(const std::vector<ProfileEditNotKept>& lost) {
    std::string list;
    for (const ProfileEditNotKept& edit : lost) list += "\n• " + edit.describe();
    EditorError::UserInfo info;
    info.localizedDescription = "The profile cannot be saved: its file cannot keep some of your edits.";
    info.recoverySuggestion =
        "A profile opened with \"Edit\" is saved into the file as it was opened, and that file cannot hold "
        "these edits:" + list +
        "\n\nNothing was written, and your edits are still here. \"New Profile\" keeps them: open the file with "
        "\"New Profile\" to make a profile of this editor's own, and save it with Save As.";
    return std::make_shared<EditorError>(kDocumentErrorDomain, kEditsNotKeptError, std::move(info));
}

} // namespace

const ResourceCatalog& MyDocument::resourceCatalog() const {
    return resourceCatalog_ ? *resourceCatalog_ : ResourceCatalog::shared();
}

// --- Save or Save As -------------------------------------------------------------------------

MyDocument::SaveAction MyDocument::determineProperSaveAction() {
    if (outlets_.window && !outlets_.window->endEditing()) {
        platform::systemLog("Unable to end editing");
        return SaveAction::None;
    }
    const bool saveAs = (profile_->isBasicProfile() && newFromTemplate_) || numOfProfilesInBundle_ > 1 ||
                        loadedFromBinaryFormat_ || openedDamagedProfile_ || openedUnresolvedEntities_ ||
                        (profile_->isBasicProfile() && openedWrappedProfile_) || filePath_.empty() ||
                        fileType_ == kBinaryProfileType;
    // Asked last, as it reads the opened file again the first time.
    return saveAs || (profile_->isBasicProfile() && openedContentNotKept()) ? SaveAction::SaveAs : SaveAction::Save;
}

std::string MyDocument::proposedSaveName(const std::string& current) const {
    const Text& name = profile_->name();
    const Text& option = profile_->option();
    std::string proposed = name.empty() ? std::string(kUntitled) : name.str();
    if (!option.empty()) proposed += " - " + option.str();
    proposed = plainFileName(proposed);
    // A name the panel already completed with the bundle extension stays.
    if (current == proposed + "." + kBundleExtension) return current;
    return proposed;
}

bool MyDocument::prepareSavePanel(SavePanelInterface& panel) {
    if (loadedFromBinaryFormat_ && !newFromTemplate_ && originalFileName_.present()) return true;
    const std::string current = panel.nameFieldStringValue();
    const std::string proposed = proposedSaveName(current);
    if (proposed != current) panel.setNameFieldStringValue(proposed);
    return true;
}

// --- the bytes of a save -----------------------------------------------------------------------

std::optional<ArchiveBytes> MyDocument::dataOfType(const std::string& typeName, std::shared_ptr<EditorError>* error,
                                                   const std::string& path) {
    std::shared_ptr<EditorError> failure;
    std::optional<ArchiveBytes> bytes;
    leftOutFiles_.clear();
    writtenFromDamagedXML_.reset();
    try {
        // What the user typed reaches the model first, as a step of their own that closes here,
        // so that a save leaves no group of theirs open to count as an edit after it.
        if (outlets_.window) outlets_.window->endEditing();
        undoManager_.endEventGroup();
        // (The list is held, so that no parameter made now can take the address of one that went.)
        const std::vector<std::shared_ptr<ZoKemParam>> before =
            profile_->mappings() ? profile_->mappings()->params() : std::vector<std::shared_ptr<ZoKemParam>>();
        std::unordered_set<const ZoKemParam*> wasThere;
        for (const auto& param : before) wasThere.insert(param.get());
        std::shared_ptr<ZoKemValidationError> invalid;
        {
            // What the completion adds, and the names the validation copies into macro steps,
            // are one step of their own after the user's: the save point comes after it, and
            // its undo takes it all back. A save that does not go through keeps it, as a step
            // that the document counts as an edit.
            const platform::UndoGroup step(&undoManager_);
            preSaveProfileCompletion();
            if (profile_->mappings())
                for (const auto& param : profile_->mappings()->params())
                    if (!wasThere.count(param.get())) openedValues_.noteAddedBySaving(param);
            invalid = preSaveValidations();
        }
        if (invalid) {
            failure = invalid;
        } else if (typeName != kRawProfileType) {
            bytes = createProfileBundle(&failure, path);
        } else if (profile_->isBasicProfile()) {
            bytes = bytesOf(profile_->toXML(0));
        } else if (std::optional<std::string> merged = mergedProfileXML(&failure)) {
            bytes = bytesOf(*merged);
        }
    } catch (const std::bad_alloc&) {
        bytes.reset();
        failure = saveError(kFileWriteError, "The profile cannot be saved: there is not enough memory.");
    } catch (const std::exception& e) {
        bytes.reset();
        failure = saveError(kFileWriteError, std::string("The profile cannot be saved: ") + e.what() + ".");
    }
    if (error) *error = bytes ? nullptr : withLeftOutFiles(failure, leftOutFiles_);
    return bytes;
}

std::optional<ArchiveBytes> MyDocument::createProfileBundle(std::shared_ptr<EditorError>* error, const std::string& path) {
    const auto fail = [&](std::shared_ptr<EditorError> e) -> std::optional<ArchiveBytes> {
        if (error) *error = std::move(e);
        return std::nullopt;
    };
    std::shared_ptr<EditorError> mergeFailure;
    const auto merged = [&]() { return mergedProfileXML(&mergeFailure); };

    ArchiveDictionary resources;
    // The bundle the files were kept from, whose attributes and folders go with them.
    const ArchiveDictionary* keptFrom = nullptr;
    leftOutFiles_.clear();
    const bool basic = profile_->isBasicProfile();
    if (!basic && loadedFromBinaryFormat_ && inputBinaryProfile_) {
        resources = binaryBundleToProfileBundle(*inputBinaryProfile_, &leftOutFiles_);
        const std::optional<std::string> xml = merged();
        if (!xml) return fail(mergeFailure);
        resources.set(binaryProfileXMLName(*inputBinaryProfile_), ArchiveValue(bytesOf(*xml)));
    } else if (basic && (newFromTemplate_ || inputFileDictionary_.empty())) {
        // A profile of this editor's own that came from no bundle, or a new profile based on a
        // sanctioned one: its XML under its name, then its icon and models.
        const Text& name = profile_->name();
        resources.set(plainFileName(name.empty() ? std::string(kUntitled) : name.str()) + "." + kProfileExtension,
                      ArchiveValue(bytesOf(profile_->toXML(0))));
    } else {
        // A profile opened from a bundle (or an XML opened with "Edit") goes back with every file of
        // that bundle, under the name it came with: the model's own XML for a profile of this
        // editor's own, the merge for a sanctioned one. Saved over that bundle it keeps the other
        // profiles too, so that the save takes nothing from the file; saved to another file it
        // leaves out the other profiles, and the new bundle holds the one profile saved. An XML
        // that is no profile (a changelog) is a file of the bundle like any other, and stays.
        const bool overItself = isSameFile(path, inputBundlePath_);
        resources = cleanUpInputFileDictionary(inputFileDictionary_, true);
        if (!overItself)
            for (const ProfileInfo& other : profileInfo_)
                if (bundle::pathExtension(other.file_name.view()) == kProfileExtension) resources.remove(other.file_name.view());
        keptFrom = &inputFileDictionary_;
        std::string xml;
        if (basic) {
            xml = profile_->toXML(0);
        } else if (std::optional<std::string> m = merged()) {
            xml = std::move(*m);
        } else {
            return fail(mergeFailure);
        }
        const std::string name = originalFileName_.empty() ? std::string(kUntitled) + "." + kProfileExtension
                                                           : originalFileName_.str();
        resources.set(name, ArchiveValue(bytesOf(xml)));
    }
    if (basic) {
        // The patch icon and the 3D models: the bundle's own file of that name stays; where there
        // is none, the application's file is added (or the opened file's, see addBasicProfileFile).
        const ZoKemInfo3D* info = profile_->info_3d().get();
        const struct {
            Text file;
            const char* role;
        } files[] = {{profile_->patch() ? profile_->patch()->icon() : Text(), "the patch icon"},
                     {info ? info->model_3d_whole() : Text(), "the 3D model of the whole fixture"},
                     {info ? info->model_3d_head() : Text(), "the 3D model of the head"},
                     {info ? info->model_3d_hook() : Text(), "the 3D model of the hook"},
                     {info ? info->model_3d_yoke() : Text(), "the 3D model of the yoke"}};
        for (const auto& [file, role] : files)
            if (!file.empty() && !resources.contains(file.str()) && !addBasicProfileFile(resources, file.str()))
                leftOutFiles_.push_back(std::string(role) + " \"" + file.str() +
                                        "\" is neither among the application's resources nor in the opened files");
    }

    // What the bundle leaves out is said in the log, and in the outcome of the save.
    for (const std::string& phrase : leftOutFiles_)
        platform::systemLog("Bundle of the profile \"" + profile_->name().str() + "\": " + phrase + "; it is left out");

    std::string why;
    std::optional<ArchiveBytes> bundle = ZoZazuduzUzovoru::bundleResourceDictionary(resources, profile_->name(), &why, keptFrom);
    if (!bundle || bundle->empty())
        return fail(saveError(kBundleWriteError, "The profile cannot be saved as a bundle: " +
                                                     (why.empty() ? std::string("its files could not be packed") : why) +
                                                     ". The file on disk was not changed."));
    return bundle;
}

std::optional<std::string> MyDocument::mergedProfileXML(std::shared_ptr<EditorError>* error) {
    // XML that could not be read whole cannot be merged onto. The edits are merged onto the
    // model's own XML instead, which holds what could be read with the user's edits, and comes
    // out marked as the merge marks every profile it writes. The save says what that leaves out,
    // and once it is written, later saves merge onto what it wrote.
    const bool damaged = openedDamagedProfile_;
    ProfileMergeResult merged = ProfileMerge::mergeEdits(profile_, damaged ? profile_->toXML(0) : originalProfileXML_);
    if (merged && damaged) {
        writtenFromDamagedXML_ = merged.xml;
        return std::move(merged.xml);
    }
    if (!merged) {
        if (error)
            *error = saveError(kMergeError, "The profile cannot be saved: its edits could not be merged onto the "
                                            "XML it was opened from (" + merged.error +
                                                     "). The file on disk was not changed.");
        return std::nullopt;
    }
    // The merge carries back only some values: a save that would lose an edit writes nothing.
    const std::vector<ProfileEditNotKept> lost = openedValues_.editsNotKept(*profile_, merged.xml, overrideDmxAutoSet());
    if (!lost.empty()) {
        if (error) *error = editsNotKeptError(lost);
        return std::nullopt;
    }
    return std::move(merged.xml);
}

void MyDocument::noteOpenedValues() {
    contained("noteOpenedValues", [&] { openedValues_ = ProfileEditValues(*profile_); });
}

bool MyDocument::addBasicProfileFile(ArchiveDictionary& resources, const std::string& fileName) const {
    // One of the application's own icons or models.
    if (std::optional<ArchiveBytes> bytes = resourceCatalog().dataForFileName(fileName)) {
        resources.set(fileName, ArchiveValue(std::move(*bytes)));
        return true;
    }
    // Else the file that came with the profile: the file of that name in the opened bundle, or
    // the record of that path in the opened binary profile.
    if (const ArchiveValue* kept = inputFileDictionary_.find(fileName); kept && kept->data() && !bundle::isReservedKey(fileName)) {
        resources.set(fileName, *kept);
        return true;
    }
    if (inputBinaryProfile_ && inputBinaryProfile_->files && isInsideBundlePath(fileName)) {
        for (const BinaryProfileFile& file : *inputBinaryProfile_->files)
            if (file.path == std::string_view(fileName)) {
                resources.set(bundleNameOfRecord(file), ArchiveValue(file.bytes));
                return true;
            }
    }
    return false;
}

ArchiveDictionary MyDocument::binaryBundleToProfileBundle(const BinaryProfileContents& d,
                                                          std::vector<std::string>* leftOut) const {
    ArchiveDictionary resources;
    if (d.files)
        for (const BinaryProfileFile& file : *d.files) {
            if (isInsideBundlePath(file.path.view()))
                resources.set(bundleNameOfRecord(file), ArchiveValue(file.bytes));
            else if (leftOut)
                leftOut->push_back("the " + file.kind.str() + " file \"" + file.path.str() +
                                   "\" of the binary profile names no place inside a bundle");
        }
    if (d.configuration && !d.configuration->empty()) {
        const std::optional<std::string> name = FindConfigFileName::findConfigFileName(originalProfileXML_);
        if (name && isInsideBundlePath(*name))
            resources.set(*name, ArchiveValue(*d.configuration));
        else if (leftOut)
            leftOut->push_back(name ? "the configuration \"" + *name +
                                          "\" of the binary profile names no place inside a bundle"
                                    : std::string("the configuration of the binary profile has no file name in its profile XML"));
    }
    return resources;
}

ArchiveDictionary MyDocument::cleanUpInputFileDictionary(const ArchiveDictionary& d, bool keepProfileXMLs) {
    ArchiveDictionary kept;
    for (const auto& [key, value] : d)
        if ((keepProfileXMLs || bundle::pathExtension(key) != kProfileExtension) && !bundle::isReservedKey(key))
            kept.set(key, value);
    return kept;
}

// --- writing -----------------------------------------------------------------------------------

bool MyDocument::fileChangedOnDisk() const {
    return !filePath_.empty() && !isRecordedFile(platform::FileIdentity::ofPath(filePath_));
}

bool MyDocument::isRecordedFile(const std::optional<platform::FileIdentity>& now) const {
    return now && fileIdentity_ && *now == *fileIdentity_;
}

bool MyDocument::askToReplaceChangedFile(platform::AlertPresenter& alerts) const {
    // Another program's change (a colleague's pull, a second editor) would be lost without a word.
    platform::Alert alert;
    alert.message = "The file “" + lastPathComponent(filePath_) +
                    "” has been changed by another application since it was opened or saved. Do you want "
                    "to save it anyway?";
    alert.defaultButton = "Save Anyway";
    alert.alternateButton = "Cancel";
    return alerts.runModal(alert) == 1;
}

bool MyDocument::confirmSaveInPlace(platform::AlertPresenter& alerts) {
    // The file as it is now is what the user is asked about, and what "Save Anyway" lets the save
    // that follows replace.
    if (filePath_.empty()) return true;
    const std::optional<platform::FileIdentity> now = platform::FileIdentity::ofPath(filePath_);
    if (isRecordedFile(now)) return true;
    if (!askToReplaceChangedFile(alerts)) return false;
    replaceAgreed_ = now;
    return true;
}

bool MyDocument::saveToPath(const std::string& path, const std::string& typeName, std::shared_ptr<EditorError>* error,
                            platform::AlertPresenter* alerts) {
    editedBeforeSaving_ = isDocumentEdited();
    savingNow_ = true;
    // However the save ends, the listeners then hear of the edited state once, if it turned; a
    // "Save Anyway" given before it was for this save alone.
    const auto over = [this] {
        savingNow_ = false;
        replaceAgreed_.reset();
        if (isDocumentEdited() != editedBeforeSaving_) listeners_.notify(Change::EditedState);
    };
    try {
        const bool saved = writeToPath(path, typeName, error, alerts);
        over();
        return saved;
    } catch (...) {
        over();
        throw;
    }
}

bool MyDocument::writeToPath(const std::string& path, const std::string& typeName, std::shared_ptr<EditorError>* error,
                             platform::AlertPresenter* alerts) {
    const std::optional<ArchiveBytes> bytes = dataOfType(typeName, error, path);
    if (!bytes) return false;
    std::string why;
    bool written = false;
    bool cancelled = false;
    std::optional<platform::FileIdentity> identity;
    try {
        platform::SaveFile file(path, true, platform::SaveTarget::UserFile);
        // Over the document's own file, the save replaces the file only as the document last saw
        // it (or as the user agreed to replace it just before): what another program wrote while
        // the save ran is asked about right before the rename, and kept unless the user says
        // "Save Anyway". Without anyone to ask, it is kept.
        if (isSameFile(path, filePath_))
            file.replaceOnlyIf(replaceAgreed_ ? *replaceAgreed_ : fileIdentity_,
                               [this, alerts] { return alerts && askToReplaceChangedFile(*alerts); });
        file.write(*bytes);
        written = file.commit();
        why = file.error();
        cancelled = file.cancelled();
        identity = file.writtenIdentity();
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (cancelled && alerts) {
        // The user's answer: nothing was written, and the document still compares with the file
        // as it last saw it, so the next save asks again.
        if (error) *error = nullptr;
        return false;
    }
    if (!written) {
        // The profile keeps the completion, as a step the document counts as an edit.
        if (error)
            *error = withLeftOutFiles(saveError(kFileWriteError, "\"" + lastPathComponent(path) +
                                                                     "\" cannot be saved: " + why +
                                                                     ". The file on disk was not changed."),
                                      leftOutFiles_);
        return false;
    }
    fileType_ = typeName;
    // The file as written, not as the path shows it now: a change made right after the rename is
    // then still another program's.
    fileIdentity_ = identity;
    const bool wasDamaged = writtenFromDamagedXML_.has_value();
    const std::string damagedName = originalFileName_.str();
    if (wasDamaged) originalProfileXML_ = std::move(*writtenFromDamagedXML_);
    writtenFromDamagedXML_.reset();
    openedDamagedProfile_ = false;
    openedUnresolvedEntities_ = false;
    // The file now holds what this document writes: for a profile of this editor's own, its bare XML.
    if (profile_->isBasicProfile()) {
        openedWrappedProfile_ = false;
        openedContentNotKept_.reset();
    }
    setFilePath(path);
    updateChangeCount(platform::UndoManager::Change::Cleared);
    if (error) {
        *error = nullptr;
        if (wasDamaged)
            *error = damagedProfileSavedNote(path, damagedName);
        else if (!leftOutFiles_.empty())
            *error = saveError(kSavedWithWarnings,
                               "\"" + lastPathComponent(path) + "\" was saved without some of the profile's files.");
        *error = withLeftOutFiles(*error, leftOutFiles_);
    }
    return true;
}
