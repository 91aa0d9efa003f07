#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ArchiveValue.h"

namespace platform {

// Keyed archives in their binary property-list form ("bplist00"): a top dictionary with
// "$archiver" "NSKeyedArchiver", "$version" 100000, "$top" {"root": reference} and "$objects",
// the flat table of archived objects. Texts, data and numbers stand in the table as they are;
// dictionaries ("NS.keys", "NS.objects"), arrays ("NS.objects") and dates ("NS.time", seconds
// since 2001-01-01) are dictionaries with a "$class" reference to a class entry
// ("$classname", "$classes").

// The first bytes of every such archive.
inline constexpr std::string_view kKeyedArchiveMagic = "bplist00";

// Writes the archive of a value graph. Fails (nothing, with a reason in `error`) for a text
// that is not valid UTF-8 or holds a NUL character, and for a graph nested deeper than
// `maxDepth`.
std::optional<ArchiveBytes> archivedDataWithRootObject(const ArchiveValue& root, std::string* error = nullptr,
                                                       std::size_t maxDepth = 512);

// The archive's bytes where the writer left them, for a caller that only reads them once (to
// compress a file dictionary of many megabytes without copying it first).
class ArchiveBuffer {
public:
    ArchiveBuffer(void* data, std::size_t size, void (*release)(void*)) : data_(data, release), size_(size) {}
    std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(data_.get()), size_}; }

private:
    std::unique_ptr<void, void (*)(void*)> data_;
    std::size_t size_;
};

// The same archive as archivedDataWithRootObject, in the writer's own buffer.
std::optional<ArchiveBuffer> archiveBufferWithRootObject(const ArchiveValue& root, std::string* error = nullptr,
                                                         std::size_t maxDepth = 512);

// Bounds for reading archives that come from outside.
struct KeyedArchiveLimits {
    std::size_t maxDepth = 200;           // nesting of archived containers
    std::uint64_t maxObjects = 1u << 22;  // objects of the property list
};

// Reads an archive back into its value graph. Archives come from files, so everything is
// checked before use: the trailer and offset table, every offset, length and count against the
// bytes present, every reference against the object table, the nesting depth and the object
// count; a container that contains itself is refused, and so are texts that are not valid
// Unicode and classes other than dictionaries, arrays, texts, data and dates. Objects that the
// archive shares come back shared, so reading takes time and memory in proportion to the
// archive's size. Dictionaries keep the order of the archive's keys. Nothing (with a reason
// in `error`) when the bytes are not such an archive.
std::optional<ArchiveValue> unarchiveObjectWithData(std::span<const std::uint8_t> data, std::string* error = nullptr,
                                                    const KeyedArchiveLimits& limits = {});

} // namespace platform
