#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "platform/FileIdentity.h"

namespace platform {

// The one way this system writes a file that a user keeps: the bytes go to a hidden temporary file
// in the target's own folder (so the final rename stays on one file system; its name is cut to fit
// beside a target whose name is as long as a folder allows), which is flushed, synced and renamed
// over the target only by commit(). Until then the target is untouched; a SaveFile destroyed
// without a successful commit removes its temporary. The new file keeps the permission bits of the
// file it replaces, or gets 0666 less the umask, and the owner and group of the regular file it
// replaces as far as the process may give them (root keeps both, a user the group they belong to;
// what cannot be kept does not fail the save). The set-user-ID and set-group-ID bits are kept only
// when both the owner and the group were; the mode is applied after the last write, so that the
// kernel's clearing of those bits on a write does not undo it. As cp -a does, the new file also
// gets the replaced file's access ACL and extended attributes before it takes its place: user
// attributes always (a save that cannot keep one fails), the others where the process may set
// them; when the ACL cannot be copied, the group bits are cut to the old ACL's owning-group entry.
// A symbolic link replaced by name lends the new file nothing of the file it leads to. A hard
// link to the old file keeps the old file.
//
// Every failure is kept: ok() turns false at the first one and error() says what failed, where and why
// ("cannot write /a/b.ZoProf: No space left on device"; a folder the process may not create files
// in is named as the problem, by its real path). Later writes after a failure do nothing.
//
// `sync` false leaves out the sync before the rename, for the many files of one unpacking: each is
// still whole or absent at its name, but (as with any archive extractor) it reaches the disk when
// the file system writes it back.
//
// `kind` says what the target names. SaveTarget::Name: the name itself, so whatever is there, a
// symbolic link included, is replaced and never followed (unpacking). SaveTarget::UserFile: a
// file the user saves, as an editor saves it in place: a symbolic link at the name is followed
// (link after link) and the file it leads to is replaced, the temporary lying in that file's own
// folder, so the link stays a link; and a file there that the user may not write is refused
// before anything is written, as writing it in place would be (a rename needs only the folder's
// permission). target() is then the file the links lead to. A user's file that is not a regular
// file (a FIFO, a device, a socket) is refused and left as it is; by name it is replaced. A folder
// is refused for either kind.
//
// A save in place over a file that another program may change meanwhile (a user's file that the
// editor has open) names the identity it expects the target to have (replaceOnlyIf): right before
// the rename, once the temporary is whole and synced, the target is compared with it, and a target
// that is no longer that file is replaced only when the caller's question says so. After a
// commit, writtenIdentity() is the identity of the file written, taken from the file itself
// before its rename (which keeps its device, inode, size and modification time), never from the
// name afterwards, where another program's change made just after the rename would already show.
enum class SaveTarget { Name, UserFile };

// The points of a commit that a test may act at, as another program changing the target would.
enum class SaveStage { TemporaryWritten, Replaced };

class SaveFile {
public:
    explicit SaveFile(std::string target, bool sync = true, SaveTarget kind = SaveTarget::Name);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    bool write(const void* data, std::size_t size);
    bool write(std::span<const std::uint8_t> bytes) { return write(bytes.data(), bytes.size()); }
    bool write(std::string_view text) { return write(text.data(), text.size()); }

    // Flushes, syncs and closes the temporary, then renames it over the target. True when the target
    // now holds exactly what was written.
    bool commit();
    // Like commit(), but never replaces anything: fails ("File exists") when something is at
    // the target by then, so a file that must be new is created exclusively.
    bool commitNew();

    // The commit replaces the target only while it is the file `expected` names (none: no file is
    // there), as the caller last saw it. When it is another by then (rewritten, replaced,
    // removed or created meanwhile), `replaceChanged` is asked (none counts as "no"): "no" leaves
    // the target as it is and removes the temporary, and the commit fails with cancelled() true;
    // "yes" replaces it, unless it changes again while the question waits, which is asked again.
    void replaceOnlyIf(std::optional<FileIdentity> expected, std::function<bool()> replaceChanged);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& target() const { return target_; }
    // The commit failed because the target had changed and the answer was not to replace it.
    bool cancelled() const { return cancelled_; }
    // The identity of the file written, once it is committed; none before (or when it could not
    // be looked at).
    const std::optional<FileIdentity>& writtenIdentity() const { return writtenIdentity_; }

    // A whole file in one call; on failure *error (when given) holds the reason.
    static bool writeWhole(const std::string& target, std::span<const std::uint8_t> bytes,
                           std::string* error = nullptr, SaveTarget kind = SaveTarget::Name);

    // For tests only: a function every commit calls once its temporary is whole and synced (before
    // the target is compared and replaced) and again right after the rename, with the target's
    // path; it stands for another program that changes the file while a save runs. An empty
    // function (the default) takes it away.
    static void setStageHookForTesting(std::function<void(SaveStage stage, const std::string& target)> hook);

private:
    void fail(const char* what, int err);
    void discard();
    bool finish(bool replace);
    bool mayReplaceTarget();
    void takeOwnerOfReplacedFile();
    bool keepAttributesOfReplacedFile();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
    bool cancelled_ = false;
    bool sync_ = true;
    // What replaceOnlyIf asks for: the identity the target must still have, and the question.
    bool checkTarget_ = false;
    std::optional<FileIdentity> expectedTarget_;
    std::function<bool()> replaceChanged_;
    std::optional<FileIdentity> writtenIdentity_;
    // A regular file is at the target, whose attributes the new file takes.
    bool replacesFile_ = false;
    // The permission bits the new file gets after its last write.
    mode_t mode_ = 0;
    std::string error_;
};

} // namespace platform
