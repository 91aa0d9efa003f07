#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"

// The binary profile file (.ZoPBin): exactly one blob of class 189, subclass 0, version 1,
// index 0, whose total length is the file's size, stamped and checksummed once complete. Its
// payload is a descriptor stream in the short form, top-level descriptors in this order:
//
//   key 1  list      identity: 27 manufacturer, 28 name, 29 option (ASCII texts; a text
//                    with other characters is left out); always present
//   key 2  UInt32    modification date: whole seconds since 1904-01-01 00:00:00 UTC
//                    (truncated toward zero, low 32 bits kept)
//   key 4  data      the profile XML byte for byte (compressed, type 25, when zlib's output
//                    fits within its length; plain data, type 12, otherwise)
//   key 30 data      keyed archive of the legacy names (a list of texts, maybe empty)
//   key 12 list      referenced files, present when one was written: one list with key 0
//                    per file holding 16 kind, 13 path (texts) and 14 bytes (data): an icon
//                    as it is, a model ("model_3d_head", "model_3d_hook", "model_3d_yoke",
//                    "model_3d_whole") as the model records converted from its drawing
//   key 17 list      configuration, present when the profile names one that reads as a
//                    configuration: 18 the configuration XML (data), then a key-12 list of
//                    its gobo images (kind "gobo_image"), left out when empty
//   two zero bytes   end of the stream
//
// The writer is ZoZazuduzUzovoru::buildBlobFromBundleKey; the editor reads these files back.
struct BinaryProfileFormat {
    static constexpr std::uint16_t kClassID = 189;
    static constexpr std::uint16_t kSubClassID = 0;
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::uint32_t kIndex = 0;
    static constexpr const char* kExtension = "ZoPBin";
    static constexpr const char* kQuickPatchExtension = "ZoQpat";

    // Top-level keys.
    static constexpr std::uint16_t kIdentityKey = 1;
    static constexpr std::uint16_t kDateKey = 2;
    static constexpr std::uint16_t kXMLKey = 4;
    static constexpr std::uint16_t kFilesKey = 12;
    static constexpr std::uint16_t kConfigurationKey = 17;
    static constexpr std::uint16_t kLegacyNamesKey = 30;
    // Items of the identity list.
    static constexpr std::uint16_t kManufacturerKey = 27;
    static constexpr std::uint16_t kNameKey = 28;
    static constexpr std::uint16_t kOptionKey = 29;
    // Items of the file lists and of the configuration.
    static constexpr std::uint16_t kFileKey = 0;
    static constexpr std::uint16_t kPathKey = 13;
    static constexpr std::uint16_t kBytesKey = 14;
    static constexpr std::uint16_t kKindKey = 16;
    static constexpr std::uint16_t kConfigurationXMLKey = 18;

    // Seconds from 1904-01-01 00:00:00 UTC to 1970-01-01 00:00:00 UTC.
    static constexpr std::int64_t kSecondsFrom1904To1970 = 2082844800;

    // The stored date: whole seconds from 1904-01-01 00:00:00 UTC to the time, truncated
    // toward zero, modulo 2^32 (exact from 1904-01-01 to 2040-02-06 06:28:15 UTC).
    static std::uint32_t dateValue(platform::TimePoint time);

    // The "/"-separated parts of a fixture identifier.
    static std::vector<std::string> identifierParts(std::string_view fixtureID);

    // The file name of a binary profile: manufacturer, name and option joined by "-", then
    // ".ZoPBin" ("Acme-Spot 1--.ZoPBin"), as a plain name.
    static std::optional<std::string> fileName(std::string_view manufacturer, std::string_view name,
                                               std::string_view option);

    // A name taken from file contents made into a plain file name: "/" and NUL become "_";
    // nothing for the empty name, "." and "..". Such a name never leaves its folder.
    static std::optional<std::string> plainFileName(std::string_view name);

    // The folder of a file dictionary key: the key without its last component ("" at the top).
    static std::string folderOfKey(std::string_view key);
    // A folder and a relative path joined by "/" (runs of "/" made one, a trailing "/" dropped).
    static std::string joinPath(std::string_view folder, std::string_view path);
    // The key under which a path that a profile names is looked up: joined with the folder of
    // the profile's key, or the path as it stands when it starts with "/".
    static std::string lookupKey(std::string_view profileKey, std::string_view path);
};
