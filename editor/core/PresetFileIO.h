#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Reading and rewriting the user preset file without ever leaving it half
// written: a rewrite goes to a temporary file beside it, is flushed to disk
// and renamed over it, so a crash or a full disk leaves the old file whole.
// Errors are errno values (0 for success) for the caller to report.

// Which file a path held when it was read or written. Whether its content
// changed, none of these can tell: a file system may give a new file the
// inode number of one just removed, keep times to the whole second, and
// tools put an old time back (cp -p, touch -r, rsync -t). Only the bytes
// tell that.
struct PresetFileId
{
    bool exists = false;
    uint64_t dev = 0;
    uint64_t ino = 0;
    int64_t size = 0;
    int64_t mtimeSec = 0;
    int64_t mtimeNsec = 0;

    bool operator==(const PresetFileId& o) const;
    bool operator!=(const PresetFileId& o) const { return !(*this == o); }
};

// A preset file larger than this is not read (EFBIG): no user gathers 64 MB
// of presets, and the reader holds the whole file in memory.
constexpr int64_t kPresetFileMaxSize = 64 * 1024 * 1024;

// The file as it is now; exists is false when there is none.
PresetFileId PresetFileStat(const std::string& path);

// The whole file and the identity of what was read. ENOENT when it does not
// exist, EISDIR for a folder, EINVAL for anything else that is not a plain
// file (a pipe would block), EFBIG beyond kPresetFileMaxSize.
int PresetFileReadAll(const std::string& path, std::string* bytes, PresetFileId* id);

// Replaces the file with bytes: temporary file in the same folder, written,
// flushed, renamed over it. A symbolic link is followed, so the link stays,
// also when its target is missing: the target is made where its folder
// exists, else ENOENT. The new file keeps the old one's permissions, and its
// owner and group where the process may set them (a host run by root must
// not take the file from its user); a file made where there was none takes
// the owner and group of its folder the same way. A file the process may
// not write, or that has no write permission for anyone, is not replaced
// (EACCES), whoever runs the process. On failure the old file is untouched
// and the temporary file removed. *id, when given, is the new file. The
// temporary file's name says which process on which machine wrote it:
// "<name>.tmp-<host>-<pid>-<n>". beforeRename, when given, is asked last,
// with the new file written: an errno from it fails the write.
int PresetFileWriteAtomic(const std::string& path, const std::string& bytes,
                          PresetFileId* id = nullptr,
                          const std::function<int()>& beforeRename = nullptr);

// 0 when PresetFileWriteAtomic may replace the file at path (or make it),
// else the errno it would fail with for the file's permissions.
int PresetFileMayReplace(const std::string& path);

// Removes the temporary files that writes of path left behind when their
// process died half-way (a writer of this machine that no longer runs); the
// number removed.
int PresetFileRemoveStaleTemps(const std::string& path);

// Makes the folder that is to hold path, and any missing folder above it,
// each with the owner and group of the folder it is made in where the
// process may set them. 0 or errno.
int PresetFileMakeFolder(const std::string& path);

// Keeps bytes beside path as a dated backup,
// "<name> backup 2024-05-01 123005.txt" (a number added when that exists),
// never replacing a file. The bytes go to a temporary file first, which is
// then renamed, so that no file under a backup's name is ever partial. The
// backup has the permissions of the file at path, and its owner and group
// where the process may set them. *backupPath is the file written.
int PresetFileWriteBackup(const std::string& path, const std::string& bytes,
                          std::string* backupPath);

// A backup of path (as PresetFileWriteBackup names them) that holds exactly
// bytes, in *backupPath; false when there is none. A save that fails again
// and again keeps one backup of the file, not one per try.
bool PresetFileFindBackup(const std::string& path, const std::string& bytes,
                          std::string* backupPath);

//==============================================================================
// The advisory lock that every rewrite of the user preset file holds from
// reading the file to the rename, so that two programs saving at once take
// turns and each merges what the other wrote. It lies on "<file>.lock"
// beside the file that the rename replaces, and named after it (the target
// of a symbolic link, so that programs reaching one file through different
// links share one lock), never on the file itself; the lock file stays,
// made with the owner and group of its folder where the process may set
// them. A lock is only a lock while its path names the file locked: one
// removed or replaced meanwhile (by hand, by a cleaning tool) would let
// another program take a lock of its own beside it.
class PresetFileLock
{
public:
    PresetFileLock() = default;
    ~PresetFileLock() { Release(); }
    PresetFileLock(const PresetFileLock&) = delete;
    PresetFileLock& operator=(const PresetFileLock&) = delete;

    // Waits up to waitMs for the lock. 0 when held, and also where the file
    // system offers no locks (the save then goes on unlocked); ETIMEDOUT when
    // another holder kept it; EINVAL when the lock file is not a plain file
    // (a pipe in its place would block); ELOOP when it is a symbolic link
    // (to the preset file itself, say, which a rename replaces under the
    // lock); or errno of the lock file. A lock file removed or replaced
    // while it was taken is taken again.
    int Take(const std::string& path, int waitMs);
    // Whether the lock path still names the file locked (true also where the
    // save goes on unlocked).
    bool Holds() const;
    void Release();
    // The lock file of the last Take; empty when the path could not be
    // resolved.
    const std::string& LockPath() const { return lockPath; }

private:
    int fd = -1;
    bool unlocked = false; // taken where the file system offers no locks
    std::string lockPath;
};

//==============================================================================
// The seam for tests: a hook asked before each step of a write; a non-zero
// errno makes that step fail as the system would. A failing Write step
// writes half of its bytes first, as a full disk does.
enum class PresetFileStep
{
    Create,
    Write,
    Sync,
    Rename,
};
using PresetFileFaultFn = int (*)(PresetFileStep step, const char* path);
void PresetFileSetFaultHook(PresetFileFaultFn fn);
