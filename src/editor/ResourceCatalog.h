#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ArchiveValue.h"

// The application's resources: the patch icons, the generic 3D model drawings and the editor's
// named images, kept as files in a resources folder.
//
// Every resource is listed in one fixed table under its exact name and kind; a lookup finds a
// table entry (exact, case-sensitive comparison) and reads the file that the entry gives. No
// file name is ever made from the name asked for, so a name taken from a profile ("../x", an
// absolute path, a name in other letter case) finds nothing.
//
// Kinds: "svg" for the patch icons (the seven basic icon files), "dwg" for the model drawings
// (ASCII drawings under the names that the built-in 3D model sets give), and kImageKind for the
// named images that the interface shows (the icons under their names without extension, the
// model previews "Spot3D" ... "Object3D", "nothing" and "TND Background").
//
// The folder is found when the catalog is made: the environment variable TINDRA_RESOURCES when it
// is set and not empty; else "resources" beside the running program or "../share/tindra" above it
// (an installed program: bin/tindra finds share/tindra); else, for a program that runs in the
// build tree, the source tree's resources folder that the build recorded. An installed program
// never looks into the source tree. A catalog whose folder holds no resources answers nothing.
class ResourceCatalog {
public:
    static constexpr std::string_view kImageKind = "image";

    // The catalog of the folder found as above.
    ResourceCatalog();
    // The catalog of a given folder.
    explicit ResourceCatalog(std::string folder);

    // The catalog that the documents use, made on first use.
    static const ResourceCatalog& shared();
    // The resources folder of a program in the given folder, as above without the environment;
    // empty when there is none.
    static std::string folderForProgramIn(const std::string& programFolder);

    const std::string& folder() const { return folder_; }

    // The full path of the resource of that exact name and kind; none when the table has no such
    // entry or its file is missing.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view kind) const;
    // The whole file of that resource; none when there is none or it cannot be read.
    std::optional<platform::ArchiveBytes> dataForResource(std::string_view name, std::string_view kind) const;
    // A file name as a profile holds it ("PAR.svg"): the resource whose name is the file name
    // without its extension and whose kind is the extension.
    std::optional<platform::ArchiveBytes> dataForFileName(std::string_view fileName) const;
    // The path of the named image ("PAR", "Object3D", "TND Background").
    std::optional<std::string> pathForImageResource(std::string_view name) const {
        return pathForResource(name, kImageKind);
    }

private:
    std::string folder_;
};
