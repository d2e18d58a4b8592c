#pragma once

#include <cstdint>
#include <string>

// Reading and rewriting the user preset file without ever leaving it half
// written: a rewrite goes to a temporary file beside it, is flushed to disk
// and renamed over it, so a crash or a full disk leaves the old file whole.
// Errors are errno values (0 for success) for the caller to report.

// Which file a path held when it was read or written. A rewrite by anyone
// else changes at least one of these (a writer that renames gives a new
// inode, one that truncates a new size or modification time).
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
// "<name>.tmp-<host>-<pid>-<n>".
int PresetFileWriteAtomic(const std::string& path, const std::string& bytes,
                          PresetFileId* id = nullptr);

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

//==============================================================================
// The advisory lock that every rewrite of the user preset file holds from
// reading the file's identity to the rename, so that two programs saving at
// once take turns and each merges what the other wrote. It lies on
// "<file>.lock" beside the file that the rename replaces (the target of a
// symbolic link, so that programs reaching one file through different links
// share one lock), never on the file itself; the lock file stays, made with
// the owner and group of its folder where the process may set them.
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
    // (a pipe in its place would block); or errno of the lock file.
    int Take(const std::string& path, int waitMs);
    void Release();
    // The lock file of the last Take; empty when the path could not be
    // resolved.
    const std::string& LockPath() const { return lockPath; }

private:
    int fd = -1;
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
