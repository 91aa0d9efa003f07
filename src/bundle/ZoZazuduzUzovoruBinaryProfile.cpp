// Building binary profiles from the profile XMLs of a bundle's file dictionary.
#include <filesystem>
#include <string>
#include <string_view>

#include "bundle/ModelConverter.h"
#include "bundle/BinaryProfileFormat.h"
#include "bundle/ZoProfileXMLPeek.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "core/BlobHeader.h"
#include "core/ZoCDescStream.h"
#include "core/ZoOBufferStream.h"
#include "platform/KeyedArchive.h"
#include "platform/SaveFile.h"
#include "platform/SystemLog.h"

using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

// The blob grows in one buffer from 1 KiB, by at least 1 KiB at a time.
constexpr std::uint32_t kInitialBufferSize = 1024;

// The four drawing kinds that the loop over referenced files sends through the model converter; a
// file of any other kind is stored with its own bytes.
bool isModelKind(std::string_view kind) {
    return kind == "model_3d_whole" || kind == "model_3d_yoke" || kind == "model_3d_head" || kind == "model_3d_hook";
}

// The bytes of a file of the dictionary; null when the key is missing, reserved or holds no data.
const ArchiveBytes* fileBytes(const ArchiveDictionary& files, std::string_view key) {
    const ArchiveValue* value = files.find(key);
    return value ? value->data() : nullptr;
}

std::string_view textOf(const ArchiveBytes* bytes) {
    // The bytes are viewed, not copied, so the view lasts only as long as the dictionary entry; a
    // null pointer gives an empty view.
    return bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string_view();
}

// Where a log line's profile comes from: its key, and the bundle when known.
std::string origin(std::string_view key, std::string_view bundlePath) {
    std::string text;
    // The six extra characters are the two quotes and " in ". For key "a/b.xml" and bundle
    // "x.ZoProf" the text is "a/b.xml" in x.ZoProf: 7 + 8 + 6 = 21 characters.
    text.reserve(key.size() + bundlePath.size() + 6);
    text.append(1, '"').append(key).append(1, '"');
    if (!bundlePath.empty()) text.append(" in ").append(bundlePath);
    return text;
}

void logLeftOut(std::string_view key, std::string_view bundlePath, const std::string& what) {
    // For a referenced file that is dropped while the profile is still built. The "not built"
    // lines elsewhere give up the whole profile instead.
    platform::systemLog("Binary profile of " + origin(key, bundlePath) + ": " + what + "; left out");
}

// One entry of a file list: kind, path and the bytes (compressed when that is shorter).
void writeFileEntry(ZoCDescStream& writer, std::string_view kind, const std::string& path, const std::uint8_t* bytes,
                    std::size_t length) {
    writer.OpenList(BinaryProfileFormat::kFileKey);
    writer.WriteCString(BinaryProfileFormat::kKindKey, std::string(kind).c_str());
    writer.WriteCString(BinaryProfileFormat::kPathKey, path.c_str());
    // The span wraps the caller's pointer without copying, so the bytes must outlive this call;
    // for a converted model they belong to the blob the loop holds.
    writer.WriteCFData(BinaryProfileFormat::kBytesKey, std::span<const std::uint8_t>(bytes, length));
    writer.CloseList(false);
}

} // namespace

ModelConverter& ZoZazuduzUzovoru::modelConverter() const {
    // A converter given to setModelConverter takes precedence; setting null empties
    // modelConverter_, so the default is used again.
    if (modelConverter_) return *modelConverter_;
    return *defaultModelConverter();
}

TRef<ZoBlob*> ZoZazuduzUzovoru::buildBlobFromBundleKey(std::string_view key, const ZoProfileXMLPeek& peek,
                                                       const ArchiveDictionary& fileDictionary) const {
    // An empty bundle path makes origin() leave out the " in <bundle>" part of every log line.
    return buildBinaryProfile(key, peek, fileDictionary, {});
}

TRef<ZoBlob*> ZoZazuduzUzovoru::buildBinaryProfile(std::string_view key, const ZoProfileXMLPeek& peek,
                                                   const ArchiveDictionary& fileDictionary,
                                                   std::string_view bundlePath) const {
    using P = BinaryProfileFormat;
    // The stream owns its buffer until the blob is complete; every way out before that frees it.
    ZoOBufferStream stream(kInitialBufferSize, false);
    // The header goes first, while the total length is still unknown; the length is filled in once
    // the buffer is detached, after the whole stream is written.
    stream.WriteBlobHeader(P::kClassID, P::kSubClassID, P::kVersion, P::kIndex);
    ZoCDescStream writer(&stream, false);

    // Manufacturer, name and option are written only when the identifier has at least three parts;
    // with fewer, the identity list is written empty. The "Talvik" check looks at the second part,
    // the name.
    const std::vector<std::string> identity = P::identifierParts(peek.fixtureID());
    writer.OpenList(P::kIdentityKey);
    if (identity.size() > 2) {
        writer.WriteCFString(P::kManufacturerKey, platform::Text(identity[0]));
        writer.WriteCFString(P::kNameKey, platform::Text(identity[1]));
        writer.WriteCFString(P::kOptionKey, platform::Text(identity[2]));
    }
    writer.CloseList(false);
    if (identity.size() > 1 && identity[1] == "Talvik") platform::systemLog("Talvik Bundle Found");

    // A profile without a modification date stores 0 as its date.
    writer.WriteUInt32(P::kDateKey, peek.modDate() ? P::dateValue(*peek.modDate()) : 0);

    const ArchiveBytes* xml = fileBytes(fileDictionary, key);
    // Identity and date are already in the stream. Returning here discards them with the stream's
    // buffer, so no partial profile is produced.
    if (!xml || xml->empty()) {
        platform::systemLog("Binary profile of " + origin(key, bundlePath) + " not built: the profile XML is missing or empty");
        return {};
    }
    writer.WriteCFData(P::kXMLKey, *xml);

    platform::ArchiveArray legacyNames;
    for (const std::string& name : peek.legacyNames()) legacyNames.emplace_back(name);
    std::string archiveError;
    const auto legacyArchive = platform::archivedDataWithRootObject(ArchiveValue(std::move(legacyNames)), &archiveError);
    if (!legacyArchive) {
        platform::systemLog("Binary profile of " + origin(key, bundlePath) +
                            " not built: its legacy names cannot be archived (" + archiveError + ")");
        return {};
    }
    writer.WriteCFData(P::kLegacyNamesKey, *legacyArchive);

    // Referenced files, looked up in the bundle's own file dictionary only.
    std::string configurationKey;
    // The default configuration is kept out of the file list: its key is remembered here and it is
    // written afterwards as a list of its own.
    bool hasConfiguration = false;
    std::string configurationPath;
    writer.OpenList(P::kFilesKey);
    for (const auto& [path, kindValue] : peek.paths()) {
        const std::string kind = kindValue.text().str();
        // This test comes before the empty-path test. An empty configuration path still sets
        // hasConfiguration, but because configurationPath stays empty, the miss that follows is
        // not logged.
        if (kind == "default_configuration") {
            configurationKey = P::joinPath(P::folderOfKey(key), path);
            configurationPath = path;
            hasConfiguration = true;
            continue;
        }
        if (path.empty()) continue;
        // Other referenced files are found with lookupKey relative to the profile's key. The
        // configuration above is found by joining its path to the profile's folder.
        const ArchiveBytes* bytes = fileBytes(fileDictionary, P::lookupKey(key, path));
        if (!bytes || bytes->empty()) {
            logLeftOut(key, bundlePath, "the " + kind + " file \"" + path + "\" is not in the bundle");
            continue;
        }
        if (!isModelKind(kind)) {
            writeFileEntry(writer, kind, path, bytes->data(), bytes->size());
            continue;
        }
        // The converted model is held only while its records are written.
        const TRef<ZoBlob*> model = modelConverter().modelBlobFromDrawing(*bytes);
        // A null model and a model of zero length both count as a drawing that did not convert.
        if (!model || model->GetDataLength() == 0) {
            logLeftOut(key, bundlePath, "the " + kind + " drawing \"" + path + "\" did not convert");
            continue;
        }
        writeFileEntry(writer, kind, path, model->GetDataPtr(), model->GetDataLength());
    }
    writer.CloseList(true);

    if (hasConfiguration) {
        const ArchiveBytes* configuration = fileBytes(fileDictionary, configurationKey);
        // A missing configuration reaches the peek as an empty text. The test below also checks
        // the pointer, so the configuration list is written only for bytes that exist and that the
        // peek accepts.
        ZoProfileConfigXMLPeek configurationPeek = ZoProfileConfigXMLPeek::initWithData(textOf(configuration));
        if (configuration && configurationPeek.isConfiguration()) {
            writer.OpenList(P::kConfigurationKey);
            writer.WriteCFData(P::kConfigurationXMLKey, *configuration);
            writer.OpenList(P::kFilesKey);
            for (const auto& [path, kindValue] : configurationPeek.paths()) {
                if (path.empty()) continue;
                const std::string kind = kindValue.text().str();
                // The configuration's own files are looked up relative to the profile's key, not
                // to the configuration's key.
                const ArchiveBytes* image = fileBytes(fileDictionary, P::lookupKey(key, path));
                if (!image || image->empty()) {
                    logLeftOut(key, bundlePath, "the " + kind + " file \"" + path + "\" is not in the bundle");
                    continue;
                }
                writeFileEntry(writer, kind, path, image->data(), image->size());
            }
            // The first close ends the configuration's file list and the second ends the
            // configuration list itself.
            writer.CloseList(true);
            writer.CloseList(true);
        } else if (!configurationPath.empty()) {
            logLeftOut(key, bundlePath,
                       "the default configuration \"" + configurationPath +
                           "\" is not in the bundle or is not a configuration (a date and the format 0.7)");
        }
    }

    // A writer that lost bytes (no memory, or past 4 GiB) would leave a damaged file.
    if (!writer.Terminate()) {
        platform::systemLog("Binary profile of " + origin(key, bundlePath) +
                            " not built: it does not fit in memory or in a 32-bit length");
        return {};
    }
    // The position counts every byte written, header included. It must be read before the buffer
    // is detached from the stream.
    const std::uint32_t totalLength = stream.GetPosition();
    // From here the buffer belongs to the blob being made; a null buffer gives an empty holder.
    auto* header = reinterpret_cast<BlobHeader*>(stream.DetachBuffer());
    if (!header) return {};
    header->totalLength = totalLength;
    // The time stamp is set after the total length, with that same length passed in.
    ZoBlob::SetTimeStamp(header, totalLength);
    return TRef<ZoBlob*>(new ZoBlob(header, totalLength, 0, false));
}

bool ZoZazuduzUzovoru::writeBinaryProfileAt(const std::string& destinationFolder, std::string_view key,
                                            const ArchiveDictionary& fileDictionary) const {
    // Skipped and Failed both come out as false; only Done is true.
    return writeBinaryProfile(destinationFolder, key, fileDictionary, {}) == ImportResult::Done;
}

ZoZazuduzUzovoru::ImportResult ZoZazuduzUzovoru::writeBinaryProfile(const std::string& destinationFolder, std::string_view key,
                                          const ArchiveDictionary& fileDictionary, std::string_view bundlePath,
                                          std::string* written) const {
    const std::string from = origin(key, bundlePath);
    ZoProfileXMLPeek peek = ZoProfileXMLPeek::initWithData(textOf(fileBytes(fileDictionary, key)));
    peek.parse();
    // The file's bytes are parsed once here, and this peek is handed to buildBinaryProfile, which
    // does not parse the XML again.
    if (!peek.isProfile()) {
        platform::systemLog("Not a profile, skipped: " + from +
                            " (a profile has a modification date, a manufacturer, a name and a format from 0.6 to 0.7)");
        return ImportResult::Skipped;
    }
    const std::vector<std::string> parts = BinaryProfileFormat::identifierParts(peek.fixtureID());
    // Exactly three parts are required. A "/" inside the manufacturer, name or option gives more
    // parts and the profile is skipped, so the file name never rests on a guessed split.
    if (parts.size() != 3) {
        platform::systemLog("Profile skipped: " + from + ": its fixture identifier \"" + peek.fixtureID() +
                            "\" does not have three parts (a \"/\" in its manufacturer, name or option)");
        return ImportResult::Skipped;
    }
    const auto name = BinaryProfileFormat::fileName(parts[0], parts[1], parts[2]);
    if (!name) return ImportResult::Skipped;  // never for three parts joined by "-"
    // The name is a plain name made from the three parts, so the path stays inside the destination
    // folder.
    const std::string path = (std::filesystem::path(destinationFolder) / *name).string();

    // A build that fails has already logged why, so only a failed write is logged below.
    const TRef<ZoBlob*> blob = buildBinaryProfile(key, peek, fileDictionary, bundlePath);
    if (!blob) return ImportResult::Failed;
    const BlobHeader* header = blob->GetHeader();
    const auto* first = reinterpret_cast<const std::uint8_t*>(header);
    // Writes totalLength bytes from the header on, which is the whole blob including its header; a
    // file of the same name is replaced.
    if (!platform::SaveFile::writeWhole(path, std::span<const std::uint8_t>(first, header->totalLength))) {
        platform::systemLog("Error writing Binary Profile: " + path);
        return ImportResult::Failed;
    }
    // The caller uses this path to record where each file written in the run came from.
    if (written) *written = path;
    return ImportResult::Done;
}
