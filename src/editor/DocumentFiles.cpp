/*
 * Maps file paths to document types by extension and maps types back to the extension a save uses.
 * It also builds errors in the document error domain. Opening decides the type by extension alone,
 * ignoring ASCII case, and saving offers only the raw and bundle types.
 */
#include "editor/DocumentFiles.h"

#include <algorithm>

#include "bundle/BundleStrings.h"
#include "editor/EditorError.h"

namespace {

// Only ASCII letters are folded; every other byte, including UTF-8 sequences, must match exactly.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool hasExtensionIgnoringCase(std::string_view path, std::string_view extension) {
    const std::string_view ext = bundle::pathExtension(path);
    // Lengths are compared first, then each character is folded. Example: "Spot.zoctrl" matches
    // "ZoCtrl".
    return ext.size() == extension.size() &&
           std::equal(ext.begin(), ext.end(), extension.begin(),
                      [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

std::string documentTypeForPath(std::string_view path) {
    if (hasExtensionIgnoringCase(path, kProfileExtension)) return kRawProfileType;
    if (hasExtensionIgnoringCase(path, kBinaryProfileExtension)) return kBinaryProfileType;
    return kProfileBundleType;
}

std::string extensionForDocumentType(std::string_view type) {
    // Every type except the raw one, the binary type included, gets the bundle extension.
    return type == kRawProfileType ? kProfileExtension : kBundleExtension;
}

std::vector<std::string> writableDocumentTypes() { return {kRawProfileType, kProfileBundleType}; }

std::shared_ptr<EditorError> documentError(int code, std::string description) {
    EditorError::UserInfo info;
    info.localizedDescription = std::move(description);
    return std::make_shared<EditorError>(kDocumentErrorDomain, code, std::move(info));
}
