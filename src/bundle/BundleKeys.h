#pragma once

#include <string_view>

// Reserved keys of a bundle's file dictionary and the keys of its bill of materials.
namespace bundle {

inline constexpr const char* kSubdirectoriesKey = "com.tovrel.zazuduzuzovoru.subdirectories";
inline constexpr const char* kFileAttributesKey = "com.tovrel.zazuduzuzovoru.fileattributes";
inline constexpr const char* kBillOfMaterialsKey = "com.tovrel.zazuduzuzovoru.bom";

inline constexpr const char* kProfilePathDictionaryKey = "com.tovrel.zazuduzuzovoru.profilePathDictionary";
inline constexpr const char* kProfileModDateKey = "com.tovrel.zazuduzuzovoru.profileModDate";

// True for the three reserved keys, which every walk over a bundle's files skips.
inline bool isReservedKey(std::string_view key) {
    return key == kSubdirectoriesKey || key == kFileAttributesKey || key == kBillOfMaterialsKey;
}

} // namespace bundle
