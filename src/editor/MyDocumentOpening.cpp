// Opening files in the document: XML profiles, binary profiles and profile bundles.

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string_view>

#include "bundle/ZoProfileXMLPeek.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "editor/EditorFiles.h"
#include "editor/MyDocument.h"
#include "model/DetermineProfileType.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemProfileLoader.h"
#include "platform/Numbers.h"
#include "platform/XmlContent.h"
#include "platform/XmlEventParser.h"

using platform::Text;

namespace {

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::shared_ptr<EditorError> openError(int code, const std::string& path, const std::string& why) {
    return documentError(code, quoted(lastPathComponent(path)) + " cannot be opened: " + why);
}

// The components of a fixture identifier ("Acme/Spot/-"); missing ones are empty.
std::vector<std::string> identifierComponents(const std::string& id) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() < 3) {
        const std::size_t slash = id.find('/', start);
        parts.push_back(id.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    parts.resize(3);
    return parts;
}

// Tells the user that the profile could not be read whole.
void reportDamagedProfile(platform::AlertPresenter& alerts, const std::string& name,
                          const platform::XmlParseResult& result) {
    platform::Alert alert;
    alert.title = "Damaged Profile";
    alert.message = "The profile " + quoted(name) + " is damaged.";
    alert.defaultButton = "OK";
    alert.informativeText = "It could be read only up to line " + platform::formatInt(result.line) + ", column " +
                            platform::formatInt(result.column) + " (" + result.error +
                            "). What could be read has been opened; save it under a new name, the damaged "
                            "file is left as it is.";
    alerts.runModal(alert);
}

// Tells the user that the profile refers to entities whose text it does not hold.
void reportUnresolvedEntities(platform::AlertPresenter& alerts, const std::string& name,
                              const std::vector<std::string>& entities) {
    std::string list;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (i > 0) list += i + 1 == entities.size() ? " and " : ", ";
        list += "&" + entities[i] + ";";
    }
    const bool one = entities.size() == 1;
    platform::Alert alert;
    alert.title = "Unresolved Entities";
    alert.message = "The profile " + quoted(name) + " refers to entities whose text it does not hold.";
    alert.defaultButton = "OK";
    alert.informativeText = "The text of " + list + " is in a DTD or another file, which the editor never reads, so " +
                            (one ? "it has" : "they have") +
                            " been opened as empty text. Save the profile under a new name; the file is left as it is.";
    alerts.runModal(alert);
}

} // namespace

bool MyDocument::readFromPath(const std::string& path, ProfileChooserInterface& chooser,
                              platform::AlertPresenter& alerts, std::shared_ptr<EditorError>* error) {
    std::shared_ptr<EditorError> failure;
    const auto fail = [&](std::shared_ptr<EditorError> e) {
        failure = std::move(e);
        return false;
    };
    // Taken before the file is read: a change made while it is read then shows at the next save.
    const std::optional<platform::FileIdentity> identity = platform::FileIdentity::ofPath(path);
    const auto finish = [&](bool opened) {
        if (error) *error = failure;
        if (opened) {
            fileType_ = documentTypeForPath(path);
            fileIdentity_ = identity;
            setFilePath(path);
        }
        return opened;
    };

    try {
        std::string profileXML;
        std::string why;
        if (hasExtensionIgnoringCase(path, kProfileExtension)) {
            originalFileName_ = Text(lastPathComponent(path));
            const auto bytes = readWholeFile(path, &why);
            if (!bytes) return finish(fail(openError(kFileReadError, path, why)));
            profileXML.assign(bytes->begin(), bytes->end());
        } else if (hasExtensionIgnoringCase(path, kBinaryProfileExtension)) {
            loadedFromBinaryFormat_ = true;
            originalFileName_ = Text(lastPathComponent(path));
            const auto bytes = readWholeFile(path, &why);
            if (!bytes) return finish(fail(openError(kFileReadError, path, why)));
            BinaryProfileContents parts;
            try {
                parts = readBinaryProfile(*bytes);
            } catch (std::int16_t code) {
                return finish(fail(openError(code, path,
                                             "it is not a valid binary profile (error " + platform::formatInt(code) +
                                                 "); the file may be damaged or cut short.")));
            }
            // A binary profile without its XML has nothing to open: no blank profile stands in.
            if (!parts.profileXML || parts.profileXML->empty())
                return finish(fail(openError(kNoProfileError, path,
                                             parts.profileXMLError.empty()
                                                 ? std::string("the binary profile holds no profile XML.")
                                                 : "its profile XML cannot be read: " + parts.profileXMLError + ".")));
            profileXML = *parts.profileXML;
            inputFileDictionary_ = {};
            inputBundlePath_.clear();
            inputBinaryProfile_ = std::move(parts);
        } else {
            std::string bundleError;
            std::optional<platform::ArchiveDictionary> files = ZoZazuduzUzovoru::dictionaryFromBundle(path, &bundleError);
            if (!files) {
                // Say why: a file that cannot be read at all, or one that is no bundle.
                if (!readWholeFile(path, &why)) return finish(fail(openError(kFileReadError, path, why)));
                return finish(fail(openError(kBundleReadError, path,
                                             bundleError.empty() ? std::string("it is not a profile bundle, or the bundle is damaged.")
                                                                 : bundleError + ".")));
            }
            inputBinaryProfile_.reset();
            inputFileDictionary_ = std::move(*files);
            inputBundlePath_ = path;
            profileInfo_ = createProfileInfoArray(inputFileDictionary_);
            if (profileInfo_.empty())
                return finish(fail(openError(kNoProfileError, path, "the bundle holds no profile.")));
            profileSelectionIndex_ = 0;
            if (profileInfo_.size() >= 2) {
                numOfProfilesInBundle_ = static_cast<int>(profileInfo_.size());
                showProfileSelectSheet(chooser);
                if (canceledProfileLoad_) return finish(false);
            }
            const ProfileInfo& chosen = profileInfo_[profileSelectionIndex_];
            originalFileName_ = chosen.file_name;
            profileXML.assign(chosen.file_data->begin(), chosen.file_data->end());
        }

        // XML of something else (a web page saved under a profile's name) holds no profile to open.
        // The loader reads a profile element wherever it lies, so a profile wrapped in other
        // elements opens; XML damaged after its profile element opens as far as it could be read,
        // and bytes without any element open as a damaged profile.
        //
        // The search rides on a parse that is made anyway: the probe of a profile made elsewhere
        // reads it whole (before the question how to open it), and a profile of this editor's own
        // is loaded (without asking anything) before the search's answer is taken.
        ProfileElementSearch search;
        const bool basic = DetermineProfileType::isBasicProfile(profileXML, &search);
        std::optional<ZoKemProfileLoader> loader;
        if (basic && !newFromTemplate_) {
            loader.emplace(std::string_view(profileXML), false);
            loader->loadProfile();
            search = loader->elementSearch();
        } else if (basic) {
            // (A document that made a new profile before loads in template mode: no load to share.)
            search = ProfileElementSearch::inXML(profileXML);
        }
        if (search.firstElement && !search.foundProfile())
            return finish(fail(openError(kNoProfileError, path,
                                         "it holds no profile: its XML is a <" + *search.firstElement +
                                             "> document, not a <profile>.")));
        // Two profiles side by side would be read into one, and a save would write that mixture
        // over both: a document edits the one profile of a file.
        if (search.outerProfiles > 1)
            return finish(fail(openError(kNoProfileError, path,
                                         "it holds more than one profile: a second <profile> element follows the "
                                         "first, and a document edits one profile of a file.")));

        const platform::XmlParseResult parsed = loadXMLProfile(profileXML, alerts, basic, loader ? &*loader : nullptr);
        openedWrappedProfile_ = search.profileIsWrapped();
        if (!parsed.ok) {
            openedDamagedProfile_ = true;
            reportDamagedProfile(alerts, originalFileName_.str(), parsed);
        }
        if (!parsed.skippedEntities.empty()) {
            openedUnresolvedEntities_ = true;
            reportUnresolvedEntities(alerts, originalFileName_.str(), parsed.skippedEntities);
        }
        // A profile of this editor's own is saved as its model's own XML: what the file holds
        // beyond what that XML keeps would be lost by a save in place. That is worked out when a
        // save first asks (openedContentNotKept), not here: it costs about as much as the opening.
        if (parsed.ok && profile_->isBasicProfile() && !newFromTemplate_) {
            openedContentNotKept_.what.reset();
            openedContentNotKept_.pending = true;
        }
        return finish(true);
    } catch (const std::bad_alloc&) {
        return finish(fail(openError(kFileReadError, path, "there is not enough memory to open it.")));
    } catch (const std::exception& e) {
        return finish(fail(openError(kFileReadError, path, std::string(e.what()) + ".")));
    } catch (...) {
        return finish(fail(openError(kFileReadError, path, "it could not be read.")));
    }
}

const std::optional<std::string>& MyDocument::openedContentNotKept() const {
    if (!openedContentNotKept_.pending) return openedContentNotKept_.what;
    try {
        // The model is compared as read from the bytes as opened, before the loader's rule for the
        // encoders of 16-bit parameters: the rule changes their values on purpose, and this editor
        // writes a new 16-bit parameter's encoder with values the rule changes, so its own files
        // would count as cut down.
        ZoKemProfileLoader asRead(originalProfileXML_, false);
        asRead.setCorrectsSixteenBitEncoders(false);
        // In a document of its own, which matches the encoders to their parameters as the
        // model's own XML needs.
        MyDocument holder;
        holder.setProfile(asRead.loadProfile());
        const std::string rewritten = holder.profile()->toXML(0);
        // The model's own XML, which holds all it holds, is what this editor's own files hold as a
        // rule: the bytes need no reading then.
        if (rewritten == originalProfileXML_) openedContentNotKept_.what.reset();
        else openedContentNotKept_.what = platform::xmlContentNotKept(originalProfileXML_, rewritten);
        openedContentNotKept_.pending = false;
    } catch (const std::exception& e) {
        // Not known, so not kept as far as a save can tell: this save goes to the save panel, and
        // the next one asks again.
        openedContentNotKept_.what = std::string("the file could not be compared with its model (") + e.what() + ")";
    }
    return openedContentNotKept_.what;
}

platform::XmlParseResult MyDocument::loadXMLProfile(std::string_view bytes, platform::AlertPresenter& alerts) {
    return loadXMLProfile(bytes, alerts, DetermineProfileType::isBasicProfile(bytes), nullptr);
}

platform::XmlParseResult MyDocument::loadXMLProfile(std::string_view bytes, platform::AlertPresenter& alerts, bool basic,
                                                    ZoKemProfileLoader* loaded) {
    if (!basic) {
        platform::Alert alert;
        alert.title = "Open As..";
        alert.message = "Create new profile based on this, or edit this one";
        alert.defaultButton = "New Profile";
        alert.alternateButton = "Edit";
        // Editing a file the user did not make is the choice to make on purpose: Escape makes a
        // new profile, as Return does.
        alert.escapeAnswersDefault = true;
        newFromTemplate_ = alerts.runModal(alert) == 1;
    }
    originalProfileXML_ = std::string(bytes);

    std::optional<ZoKemProfileLoader> own;
    ZoKemProfileLoader& loader = loaded && !newFromTemplate_ ? *loaded : own.emplace(bytes, newFromTemplate_);
    std::shared_ptr<ZoKemProfile> profile = loader.loadProfile();
    // A new profile based on a sanctioned one is this editor's own from now on. Set before the
    // document takes the profile, so nothing of loading can be undone.
    if (newFromTemplate_) profile->setIsBasicProfile(true);
    setProfile(std::move(profile));
    return loader.parseResult();
}

std::vector<ProfileInfo> MyDocument::createProfileInfoArray(const platform::ArchiveDictionary& files) {
    std::vector<ProfileInfo> found;
    for (const auto& [key, value] : files) {
        if (!hasExtensionIgnoringCase(key, kProfileExtension)) continue;
        std::shared_ptr<const platform::ArchiveBytes> data = value.sharedData();
        if (!data) continue;
        ZoProfileXMLPeek peek = ZoProfileXMLPeek::initWithData(
            std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
        peek.parse();
        if (!peek.isProfile()) continue;
        const std::vector<std::string> id = identifierComponents(peek.fixtureID());
        found.push_back(ProfileInfo{Text(key), Text(id[0]), Text(id[1]), Text(id[2]), peek.modDate(), data});
    }
    return found;
}

void MyDocument::showProfileSelectSheet(ProfileChooserInterface& chooser) {
    const std::optional<std::size_t> chosen = chooser.chooseProfile(profileInfo_);
    // A choice outside the list counts as no choice.
    canceledProfileLoad_ = !chosen || *chosen >= profileInfo_.size();
    if (!canceledProfileLoad_) profileSelectionIndex_ = *chosen;
}
