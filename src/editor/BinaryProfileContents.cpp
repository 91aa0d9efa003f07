#include "editor/BinaryProfileContents.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "bundle/BinaryProfileFormat.h"
#include "core/ZoNSDataCategory.h"
#include "core/BlobHeader.h"
#include "core/TRef.h"
#include "core/ZoBlob.h"
#include "core/ZoCDesc.h"
#include "core/Limits.h"
#include "platform/KeyedArchive.h"
#include "platform/MacRoman.h"

using platform::Text;

namespace {

// The keys of a binary profile's stream and of its lists, as the writer lays them out.
using Format = BinaryProfileFormat;

// Seconds from 1904-01-01 to 2^32 seconds before 2001-01-01, modulo 2^32.
constexpr std::uint32_t kFrom1904To2001Wrapped = 1233815296u;

[[noreturn]] void refuse() { throw kBinaryProfileErrorCode; }

bool isText(const ZoCDesc& d) { return !d.IsShortForm() && d.GetType() == DescType::kString; }

// A path or kind: the text's bytes as UTF-8 when they are valid UTF-8, else as Mac OS Roman.
Text fileText(const ZoCDesc& d) {
    if (!isText(d)) return Text("");
    const std::vector<std::uint8_t> raw = d.ToData();
    const std::string_view bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
    return Text(platform::isValidUtf8(bytes) ? std::string(bytes) : platform::macRomanToUtf8(bytes));
}

// The most that one referenced file or configuration of a binary profile may inflate to: the
// values come from outside, and a small file must not claim gigabytes. Converted models stay
// below it.
constexpr std::size_t kMaxFileLength = kMaxBinaryProfileFileLength;

// The bytes of a value, inflated up to `max`; none for no data or data past the limit.
platform::ArchiveBytes cappedData(const ZoCDesc& d, std::size_t max = kMaxFileLength) {
    if (d.IsTerminator()) return {};
    std::optional<std::vector<std::uint8_t>> bytes = d.GetUncompressedData(max, nullptr);
    return bytes ? std::move(*bytes) : platform::ArchiveBytes();
}

platform::ArchiveBytes bytesOf(const ZoCDesc& d) { return cappedData(d); }

// The legacy names: a keyed archive of a list of texts; anything else gives none.
std::optional<std::vector<std::string>> legacyNames(const ZoCDesc& d) {
    const platform::ArchiveBytes archive = cappedData(d);
    const std::optional<platform::ArchiveValue> root = platform::unarchiveObjectWithData(archive);
    if (!root || !root->array()) return std::nullopt;
    std::vector<std::string> names;
    for (const platform::ArchiveValue& v : *root->array()) {
        if (v.kind() != platform::ArchiveValue::Kind::Text) return std::nullopt;
        names.push_back(v.text().str());
    }
    return names;
}

void readIdentity(const ZoCDesc& d, BinaryProfileContents& out) {
    const std::uint8_t type = d.GetType();
    if (!d.IsShortForm() && (type == DescType::kList || type == DescType::kCountedList)) {
        out.manufacturer = d.KeyItem(Format::kManufacturerKey).ToNSString();
        out.fixtureName = d.KeyItem(Format::kNameKey).ToNSString();
        out.option = d.KeyItem(Format::kOptionKey).ToNSString();
    } else {
        // An older identity: the fixture's name alone.
        out.manufacturer = Text("-");
        out.fixtureName = d.ToNSString();
        out.option = Text("Legacy");
    }
}

void readFiles(const ZoCDesc& list, BinaryProfileContents& out) {
    std::vector<BinaryProfileFile> files;
    if (list.IsList()) {
        for (ZoCDesc item = list.FirstItem(); !item.IsTerminator(); item = item.NextDesc(0)) {
            BinaryProfileFile file{fileText(item.KeyItem(Format::kPathKey)), fileText(item.KeyItem(Format::kKindKey)),
                                   bytesOf(item.KeyItem(Format::kBytesKey))};
            // The files form a set: an exact repeat adds nothing.
            if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(std::move(file));
        }
    }
    out.files = std::move(files);
}

void readConfiguration(const ZoCDesc& list, BinaryProfileContents& out) {
    if (!list.IsList()) return;
    for (ZoCDesc item = list.FirstItem(); !item.IsTerminator(); item = item.NextDesc(0))
        if (item.GetKey() == Format::kConfigurationXMLKey) out.configuration = cappedData(item);
}

} // namespace

platform::TimePoint binaryProfileDate(std::uint32_t value) {
    const std::uint32_t since2001 = value + kFrom1904To2001Wrapped;  // wraps modulo 2^32
    const std::int64_t since1970 = static_cast<std::int64_t>(platform::kSecondsFrom1970To2001) + since2001;
    return platform::TimePoint(std::chrono::duration_cast<platform::TimePoint::duration>(std::chrono::seconds(since1970)));
}

BinaryProfileContents readBinaryProfile(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kBlobHeaderSize || bytes.size() > 0xFFFFFFFFu) refuse();

    // The blob owns a copy of the bytes for as long as the decoding runs, and frees it however
    // the decoding ends.
    auto* block = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
    if (!block) refuse();
    std::memcpy(block, bytes.data(), bytes.size());
    const TRef<ZoBlob*> blob(new ZoBlob(reinterpret_cast<BlobHeader*>(block), static_cast<std::uint32_t>(bytes.size()), 1, false));

    // The stated total length must leave room for at least a terminator and lie inside the file.
    const std::uint32_t total = blob->GetHeader()->totalLength;
    if (total < kBlobMinTotalLength || total > bytes.size()) refuse();
    const std::uint8_t* body = block + kBlobHeaderSize;
    const std::uint64_t bodyLength = total - kBlobHeaderSize;
    if (ZoCDesc::SanityCheck(body, bodyLength, 0xFFFF, false) != 0) refuse();

    BinaryProfileContents out;
    for (ZoCDesc d = ZoCDesc::CreateZoCDesc(body, bodyLength); !d.IsTerminator(); d = d.NextDesc(0)) {
        switch (d.GetKey()) {
        case Format::kIdentityKey: readIdentity(d, out); break;
        case Format::kDateKey: out.modDate = binaryProfileDate(d.ToUInt32()); break;
        case Format::kXMLKey: {
            std::optional<std::vector<std::uint8_t>> xml =
                d.GetUncompressedData(ZoNSDataCategory::kMaxProfileXMLLength, &out.profileXMLError);
            out.profileXML = xml ? std::string(xml->begin(), xml->end()) : std::string();
            break;
        }
        case Format::kFilesKey: readFiles(d, out); break;
        case Format::kConfigurationKey: readConfiguration(d, out); break;
        case Format::kLegacyNamesKey:
            if (auto names = legacyNames(d)) out.legacyNames = std::move(*names);
            break;
        default: break;
        }
    }
    return out;
}
