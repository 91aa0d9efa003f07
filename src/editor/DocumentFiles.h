#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ArchiveValue.h"
#include "platform/Clock.h"
#include "platform/Text.h"

class EditorError;

// What the document needs from the window system to open and save files, and the names that go
// with it. The front end implements the chooser and the save panel over its widgets; tests use
// scripted fakes.

// The document types. A profile is saved as its raw XML under kRawProfileType and as a
// profile bundle under any other type; binary profiles are only read.
inline constexpr char kRawProfileType[] = "Raw Fixture Profile";
inline constexpr char kProfileBundleType[] = "Fixture Profile Bundle";
inline constexpr char kBinaryProfileType[] = "Binary Fixture Profile";

// The file name extensions of the three kinds of file (compared without regard to letter case
// when a file is opened).
inline constexpr char kProfileExtension[] = "ZoCtrl";
inline constexpr char kBinaryProfileExtension[] = "ZoPBin";
inline constexpr char kBundleExtension[] = "ZoProf";

// The type of a file, by its extension compared without regard to letter case: "ZoCtrl" the raw
// profile, "ZoPBin" the binary profile, anything else a bundle.
std::string documentTypeForPath(std::string_view path);
// The extension that a saved file of the type gets: "ZoCtrl" for the raw profile, "ZoProf" for
// every other type.
std::string extensionForDocumentType(std::string_view type);
// The types that a document can be saved as, the raw profile first.
std::vector<std::string> writableDocumentTypes();

// One profile found in an opened bundle (the columns of the profile-selection sheet).
struct ProfileInfo {
    platform::Text file_name;     // the profile XML's key (relative path) in the bundle
    platform::Text manufacturer;  // first component of the fixture identifier
    platform::Text fixture_name;  // second component
    platform::Text option;        // third component ("-" for an empty option)
    std::optional<platform::TimePoint> mod_date;
    std::shared_ptr<const platform::ArchiveBytes> file_data;  // the profile XML's bytes
};

// The profile-selection sheet: lists the profiles of a bundle (manufacturer, fixture name,
// option, modification date) with the buttons "Open" and "Cancel", and waits until the user
// presses one. While a file is being opened the document has no window yet, so the sheet stands
// alone.
class ProfileChooserInterface {
public:
    virtual ~ProfileChooserInterface() = default;
    // The index of the selected entry when the user pressed "Open"; none for "Cancel".
    virtual std::optional<std::size_t> chooseProfile(const std::vector<ProfileInfo>& profiles) = 0;
};

// The save panel, as far as the document prepares it: the file name field.
class SavePanelInterface {
public:
    virtual ~SavePanelInterface() = default;
    virtual std::string nameFieldStringValue() const = 0;
    virtual void setNameFieldStringValue(const std::string& name) = 0;
};

// Error domain and codes of opening and saving. Each error's description is a sentence the user
// can act on, naming the file and saying what is wrong with it.
inline constexpr char kDocumentErrorDomain[] = "ZoKemDocumentErrorDomain";
enum DocumentErrorCode : int {
    kFileReadError = 1,          // the file cannot be read
    kBundleReadError = 2,        // not a bundle, or a damaged one
    kNoProfileError = 3,         // the bundle or binary profile holds no profile
    kMergeError = 4,             // the edits cannot be merged onto the XML as opened
    kBundleWriteError = 5,       // no bundle could be made of the profile's files
    kFileWriteError = 6,         // the file cannot be written
    kSavedWithWarnings = 7,      // saved, but files the profile names were left out of the bundle
    kEditsNotKeptError = 8,      // the XML as opened cannot keep some of the user's edits
    kBinaryProfileError = 1650,  // the binary profile fails its checks
};

// True when the extension of the path's last component equals `extension`, compared without
// regard to ASCII letter case.
bool hasExtensionIgnoringCase(std::string_view path, std::string_view extension);

// An error of opening or saving in kDocumentErrorDomain with the description shown to the user.
std::shared_ptr<EditorError> documentError(int code, std::string description);
