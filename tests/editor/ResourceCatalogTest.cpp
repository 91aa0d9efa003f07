#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DocumentFilesSupport.h"
#include "PythonOracle.h"
#include "editor/ResourceCatalog.h"

namespace {

const char* const kIcons[] = {"MovingHeadSpot", "MovingHeadWash", "LED", "PAR", "Strobe", "Scanner", "Object"};
const char* const kModels[] = {"Generic Spot Medium Head", "Generic Spot Medium Base", "Generic Spot Medium Yoke",
                               "Generic Spot Medium Whole", "Generic Wash Medium Head", "Generic Wash Medium Base",
                               "Generic Wash Medium Yoke", "Generic Wash Medium Whole", "PAR", "Generic Scanner",
                               "Object"};
const char* const kImages[] = {"Spot3D", "Wash3D", "PAR3D", "Scanner3D", "Object3D", "nothing", "TND Background"};

std::string sourceResources() { return std::string(TINDRA_SOURCE_DIR "/resources"); }

} // namespace

// Every name that profiles and the interface use is in the catalog, with a file that its reader
// accepts: the icons and images SVG documents, the models drawings that ezdxf reads.
TEST(ResourceCatalog, EveryNameTheEditorUsesHasItsFile) {
    const ResourceCatalog catalog(sourceResources());
    std::vector<std::string> args;
    for (const char* icon : kIcons) {
        const auto path = catalog.pathForResource(icon, "svg");
        ASSERT_TRUE(path) << icon;
        EXPECT_EQ(catalog.pathForImageResource(icon), path) << icon << ": an icon's image is its file";
        EXPECT_EQ(catalog.dataForFileName(std::string(icon) + ".svg"), catalog.dataForResource(icon, "svg"));
        args.push_back("svg=" + *path);
    }
    for (const char* image : kImages) {
        const auto path = catalog.pathForImageResource(image);
        ASSERT_TRUE(path) << image;
        args.push_back("svg=" + *path);
    }
    for (const char* model : kModels) {
        const auto path = catalog.pathForResource(model, "dwg");
        ASSERT_TRUE(path) << model;
        args.push_back("dxf=" + *path);
    }
    // Each SVG parses as an svg document; ezdxf reads each drawing without audit errors and finds
    // 3D faces in model space.
    oracle::TempDir dir;
    const auto r = oracle::runPython(dir, R"PY(
import sys, xml.etree.ElementTree as ET
import ezdxf
from ezdxf import bbox
for arg in sys.argv[1:]:
    kind, path = arg.split('=', 1)
    if kind == 'svg':
        assert ET.parse(path).getroot().tag == '{http://www.w3.org/2000/svg}svg', path
        continue
    doc = ezdxf.readfile(path)
    assert not doc.audit().has_errors, path
    msp = doc.modelspace()
    faces = sum(1 for e in msp if e.dxftype() == '3DFACE') + sum(len(list(e.faces())) for e in msp.query('POLYLINE'))
    ext = bbox.extents(msp)
    assert faces >= 6 and ext.has_data and ext.size.z > 0, (path, faces)
print('ok')
)PY",
                                     args);
    EXPECT_EQ(r.output, "ok\n") << r.output;
}

// Names are matched exactly against the table; nothing else, paths above all, finds a file.
TEST(ResourceCatalog, OnlyExactNamesAndKindsAreFound) {
    const ResourceCatalog catalog(sourceResources());
    struct Case {
        const char* name;
        const char* kind;
    } cases[] = {{"par", "svg"},         {"PAR", "SVG"},       {"PAR.svg", "svg"},      {"icons/PAR", "svg"},
                 {"../icons/PAR", "svg"}, {"/etc/hostname", ""}, {"", ""},               {"PAR", ""},
                 {"PAR3D", "svg"},       {"Spot3D", "dwg"},    {"Generic Scanner", "svg"}, {"PAR ", "dwg"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(catalog.pathForResource(c.name, c.kind)) << c.name << " / " << c.kind;
        EXPECT_FALSE(catalog.dataForResource(c.name, c.kind)) << c.name << " / " << c.kind;
    }
    for (const char* file : {"PAR.svg/", "../icons/PAR.svg", "PAR", ".svg", "PAR.svg.svg", "icons/PAR.svg"})
        EXPECT_FALSE(catalog.dataForFileName(file)) << file;
}

// The folder comes from TINDRA_RESOURCES when it is set; a folder without the files answers
// nothing, whatever the names.
TEST(ResourceCatalog, TheEnvironmentChoosesTheFolder) {
    oracle::TempDir dir;
    ASSERT_EQ(setenv("TINDRA_RESOURCES", dir.path().c_str(), 1), 0);
    const ResourceCatalog fromEnvironment;
    unsetenv("TINDRA_RESOURCES");
    EXPECT_EQ(fromEnvironment.folder(), dir.path().string());
    EXPECT_FALSE(fromEnvironment.pathForResource("PAR", "svg"));
    EXPECT_FALSE(fromEnvironment.dataForFileName("PAR.dwg"));

    // Without it, a program built in the source tree finds the source tree's resources.
    const ResourceCatalog found;
    EXPECT_EQ(std::filesystem::weakly_canonical(found.folder()), std::filesystem::weakly_canonical(sourceResources()));
    EXPECT_TRUE(found.pathForResource("PAR", "dwg"));
}

// Where a program finds its resources: beside it, in ../share/tindra above it (installed), or,
// only in the build tree, the source tree's folder.
TEST(ResourceCatalog, AProgramLooksBesideItselfAndOnlyABuiltOneInTheSourceTree) {
    oracle::TempDir dir;
    namespace fs = std::filesystem;
    for (const char* folder : {"prefix/bin", "prefix/share/tindra/icons", "beside/resources/icons", "beside/CMakeFiles",
                               "build/app/CMakeFiles", "bare/bin", "bare/share/tindra/resources/icons"})
        fs::create_directories(dir.path() / folder);
    const struct {
        const char* program;
        std::string folder;
    } cases[] = {
        {"prefix/bin", (dir.path() / "prefix/share/tindra").string()},
        {"beside", (dir.path() / "beside/resources").string()},
        {"build/app", sourceResources()},
        {"bare/bin", ""},  // installed without its resources: the source tree is out of reach
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResourceCatalog::folderForProgramIn((dir.path() / c.program).string()), c.folder) << c.program;
    EXPECT_EQ(ResourceCatalog::folderForProgramIn(""), "");
}

// The committed drawings and previews are what their script makes.
TEST(ResourceCatalog, TheModelScriptReproducesTheCommittedFiles) {
    oracle::TempDir dir;
    std::filesystem::create_directories(dir.path() / "models");
    std::filesystem::copy_file(sourceResources() + "/models/make_models.py", dir.path() / "models" / "make_models.py");
    const auto r = oracle::runPython(dir, "import runpy, sys\nrunpy.run_path(sys.argv[1], run_name='__main__')\n",
                                     {(dir.path() / "models" / "make_models.py").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* model : kModels) {
        const std::string name = std::string("models/") + model + ".dwg";
        EXPECT_TRUE(readText(dir.file(name)) == readText(sourceResources() + "/" + name)) << name;
    }
    for (const char* image : {"Spot3D", "Wash3D", "PAR3D", "Scanner3D", "Object3D"}) {
        const std::string name = std::string("images/") + image + ".svg";
        EXPECT_TRUE(readText(dir.file(name)) == readText(sourceResources() + "/" + name)) << name;
    }
}
