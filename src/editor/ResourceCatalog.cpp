/*
 * Maps a resource's name and kind onto a file under one resources folder and reads that file. The
 * folder comes, in order, from a non-empty TINDRA_RESOURCES variable, from a folder beside or
 * above the program that holds an icons folder, or, for a program of the build tree, from the
 * source resources folder. A lookup goes from name and kind to a table entry, then to a path that
 * must be an existing regular file, then to its bytes. A missing entry, an empty folder or an
 * absent file each give no value.
 */
#include "editor/ResourceCatalog.h"

#include <cstdlib>
#include <filesystem>

#include "bundle/BundleStrings.h"
#include "core/ZoNSStringCategory.h"
#include "editor/EditorFiles.h"

namespace {

// Name and kind together pick an entry: one name can stand under several kinds, as "PAR" does
// under "svg", "dwg" and the image kind.
struct Entry {
    std::string_view name;
    std::string_view kind;
    std::string_view file;  // relative to the resources folder
};

// Every resource of the application. Files are named here and nowhere else.
constexpr Entry kEntries[] = {
    // The seven basic patch icons, as the icon list gives them.
    {"MovingHeadSpot", "svg", "icons/MovingHeadSpot.svg"},
    {"MovingHeadWash", "svg", "icons/MovingHeadWash.svg"},
    {"LED", "svg", "icons/LED.svg"},
    {"PAR", "svg", "icons/PAR.svg"},
    {"Strobe", "svg", "icons/Strobe.svg"},
    {"Scanner", "svg", "icons/Scanner.svg"},
    {"Object", "svg", "icons/Object.svg"},
    // The drawings of the five built-in 3D model sets.
    {"Generic Spot Medium Head", "dwg", "models/Generic Spot Medium Head.dwg"},
    {"Generic Spot Medium Base", "dwg", "models/Generic Spot Medium Base.dwg"},
    {"Generic Spot Medium Yoke", "dwg", "models/Generic Spot Medium Yoke.dwg"},
    {"Generic Spot Medium Whole", "dwg", "models/Generic Spot Medium Whole.dwg"},
    {"Generic Wash Medium Head", "dwg", "models/Generic Wash Medium Head.dwg"},
    {"Generic Wash Medium Base", "dwg", "models/Generic Wash Medium Base.dwg"},
    {"Generic Wash Medium Yoke", "dwg", "models/Generic Wash Medium Yoke.dwg"},
    {"Generic Wash Medium Whole", "dwg", "models/Generic Wash Medium Whole.dwg"},
    {"PAR", "dwg", "models/PAR.dwg"},
    {"Generic Scanner", "dwg", "models/Generic Scanner.dwg"},
    {"Object", "dwg", "models/Object.dwg"},
    // Named images: each icon under its name, the previews of the model sets, the picture for no
    // model and the background of the parameter list.
    {"MovingHeadSpot", ResourceCatalog::kImageKind, "icons/MovingHeadSpot.svg"},
    {"MovingHeadWash", ResourceCatalog::kImageKind, "icons/MovingHeadWash.svg"},
    {"LED", ResourceCatalog::kImageKind, "icons/LED.svg"},
    {"PAR", ResourceCatalog::kImageKind, "icons/PAR.svg"},
    {"Strobe", ResourceCatalog::kImageKind, "icons/Strobe.svg"},
    {"Scanner", ResourceCatalog::kImageKind, "icons/Scanner.svg"},
    {"Object", ResourceCatalog::kImageKind, "icons/Object.svg"},
    {"Spot3D", ResourceCatalog::kImageKind, "images/Spot3D.svg"},
    {"Wash3D", ResourceCatalog::kImageKind, "images/Wash3D.svg"},
    {"PAR3D", ResourceCatalog::kImageKind, "images/PAR3D.svg"},
    {"Scanner3D", ResourceCatalog::kImageKind, "images/Scanner3D.svg"},
    {"Object3D", ResourceCatalog::kImageKind, "images/Object3D.svg"},
    {"nothing", ResourceCatalog::kImageKind, "images/nothing.svg"},
    {"TND Background", ResourceCatalog::kImageKind, "images/TND Background.svg"},
};

// Linear search over the table; the first entry matching both name and kind is answered, and
// nullptr when none does.
const Entry* findEntry(std::string_view name, std::string_view kind) {
    for (const Entry& e : kEntries)
        if (e.name == name && e.kind == kind) return &e;
    return nullptr;
}

// A folder that holds the resources (it has the icons folder).
bool holdsResources(const std::filesystem::path& folder) {
    // The error_code overload makes a folder that cannot be read count as holding no resources
    // instead of throwing.
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder / "icons", ec);
}

std::string findFolder() {
    // The variable's folder is taken as it is, without the icons check that the program's folders
    // must pass.
    if (const char* env = std::getenv("TINDRA_RESOURCES"); env && *env) return env;
    return ResourceCatalog::folderForProgramIn(ZoNSStringCategory::applicationPath());
}

} // namespace

// Tries "resources" inside the program folder, then "share/tindra" beside its parent. For a
// program in "bin", these are "bin/resources" and then "share/tindra" next to "bin". The empty
// string stands for no folder, and pathForResource then answers nothing.
std::string ResourceCatalog::folderForProgramIn(const std::string& programFolder) {
    if (programFolder.empty()) return std::string();
    const std::filesystem::path program = programFolder;
    for (const std::filesystem::path& candidate : {program / "resources", program.parent_path() / "share" / "tindra"})
        if (holdsResources(candidate)) return candidate.string();
#ifdef TINDRA_SOURCE_RESOURCES_DIR
    // A program of the build tree: CMake keeps its CMakeFiles folder beside every program it
    // builds, never beside an installed one.
    std::error_code ec;
    if (std::filesystem::is_directory(program / "CMakeFiles", ec)) return TINDRA_SOURCE_RESOURCES_DIR;
#endif
    return std::string();
}

ResourceCatalog::ResourceCatalog() : folder_(findFolder()) {}

ResourceCatalog::ResourceCatalog(std::string folder) : folder_(std::move(folder)) {}

// A function-local static, built on the first call: the environment and program folder are read
// once, and later changes to them are not seen.
const ResourceCatalog& ResourceCatalog::shared() {
    static const ResourceCatalog catalog;
    return catalog;
}

std::optional<std::string> ResourceCatalog::pathForResource(std::string_view name, std::string_view kind) const {
    const Entry* entry = findEntry(name, kind);
    // Checked before building the path, so an empty folder never resolves a relative path against
    // the working directory.
    if (!entry || folder_.empty()) return std::nullopt;
    const std::filesystem::path path = std::filesystem::path(folder_) / entry->file;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return path.string();
}

std::optional<platform::ArchiveBytes> ResourceCatalog::dataForResource(std::string_view name,
                                                                       std::string_view kind) const {
    const std::optional<std::string> path = pathForResource(name, kind);
    return path ? readWholeFile(*path) : std::nullopt;
}

std::optional<platform::ArchiveBytes> ResourceCatalog::dataForFileName(std::string_view fileName) const {
    const std::string_view kind = bundle::pathExtension(fileName);
    if (kind.empty()) return std::nullopt;
    // Splits at the extension. For "PAR.dwg" the kind is "dwg", and the name keeps 7 − 3 − 1 = 3
    // characters, "PAR"; the extra 1 drops the dot. A name without an extension answers nothing.
    return dataForResource(fileName.substr(0, fileName.size() - kind.size() - 1), kind);
}
