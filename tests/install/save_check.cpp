// Opens a profile with the editor's own document controller and window (offscreen) and saves it as
// a bundle. Its resources are found from where the program lies, as the editor's are, so a copy of
// it placed in the bin/ folder of an installed editor finds what that editor finds.
// Prints the resources folder, whether the window's pictures could be loaded, and the outcome of
// the save: "saved" or "not saved", then the outcome's description and detail when there is one.
// usage: tindra-save-check PROFILE BUNDLE

#include <cstdio>
#include <memory>

#include "app/AppResources.h"
#include "app/DocumentController.h"
#include "app/TindraAppDelegate.h"
#include "app/TindraApplication.h"
#include "app/TindraDocument.h"
#include "editor/ResourceCatalog.h"
#include "editor/DocumentFiles.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tindra-save-check PROFILE BUNDLE\n", stderr);
        return 2;
    }
    TindraApplication app(argc, argv);
    TindraAppDelegate delegate;
    DocumentController controller(&delegate);
    delegate.awakeFromNib();

    QString error;
    const std::shared_ptr<TindraDocument> document = controller.openDocumentWithContentsOfFile(argv[1], &error);
    if (!document) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    std::printf("resources: %s\n", ResourceCatalog::shared().folder().c_str());
    std::printf("pictures: %s\n", applicationImage("Spot3D").isNull() ? "missing" : "loaded");

    std::shared_ptr<EditorError> outcome;
    const bool saved = document->document().saveToPath(argv[2], kProfileBundleType, &outcome);
    std::printf("%s\n", saved ? "saved" : "not saved");
    if (outcome)
        std::printf("%s\n%s\n", outcome->localizedDescription().c_str(), outcome->localizedRecoverySuggestion().c_str());
    delegate.applicationWillTerminate();
    return saved ? 0 : 1;
}
