#include "PresetFileIO.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
std::atomic<PresetFileFaultFn> gFault{nullptr};

int Fault(PresetFileStep step, const std::string& path)
{
    const PresetFileFaultFn fn = gFault.load();
    return fn != nullptr ? fn(step, path.c_str()) : 0;
}

PresetFileId IdOf(const struct stat& st)
{
    PresetFileId id;
    id.exists = true;
    id.dev = (uint64_t)st.st_dev;
    id.ino = (uint64_t)st.st_ino;
    id.size = (int64_t)st.st_size;
    id.mtimeSec = (int64_t)st.st_mtim.tv_sec;
    id.mtimeNsec = (int64_t)st.st_mtim.tv_nsec;
    return id;
}

// Writes all of n bytes, resuming after signals; 0 or errno.
int WriteAll(int fd, const char* data, size_t n)
{
    while (n > 0)
    {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += w;
        n -= (size_t)w;
    }
    return 0;
}

// Writes, flushes and closes an open file; 0 or errno. fd is closed in
// every case.
int FillAndClose(int fd, const std::string& target, const std::string& bytes)
{
    int err = Fault(PresetFileStep::Write, target);
    if (err != 0)
        WriteAll(fd, bytes.data(), bytes.size() / 2);
    else
        err = WriteAll(fd, bytes.data(), bytes.size());
    if (err == 0)
        err = Fault(PresetFileStep::Sync, target);
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    return err;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write replaces: the target of a symbolic link, so that a link
// the user made stays a link, whether its target exists or not (a folder
// that is not mounted, a file not synced yet). 0, or ELOOP for links that
// never end in a file, which no write may replace either.
int WriteTarget(const std::string& path, std::string* target)
{
    *target = path;
    for (int depth = 0; depth < 40; ++depth)
    {
        struct stat st;
        if (::lstat(target->c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return 0;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(target->c_str(), buf, sizeof(buf) - 1);
        if (n < 0)
            return errno;
        const std::string to(buf, (size_t)n);
        *target = !to.empty() && to[0] == '/' ? to : FolderOf(*target) + "/" + to;
    }
    return ELOOP;
}

// A rename is only durable once its folder is flushed too; failing that is
// not worth failing the save for, the rename itself having succeeded.
void SyncFolder(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// This machine's name as a part of a file name.
std::string HostName()
{
    char host[256] = {};
    if (::gethostname(host, sizeof(host) - 1) != 0 || host[0] == 0)
        return "localhost";
    std::string name = host;
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

std::string TempPrefix(const std::string& target)
{
    return target + ".tmp-";
}

// "<target>.tmp-<host>-<pid>-<n>": the host and process say whose it is, so
// that a later save can tell a dead writer's leftover from a live one's.
std::string TempName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    return TempPrefix(target) + HostName() + "-" + std::to_string((long)::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

// Makes a new temporary file for target beside it, open for writing: its
// name in *temp, its descriptor in *fd. 0 or errno. A leftover of an earlier
// process that had our pid may hold a name: the next one is tried.
int CreateTemp(const std::string& target, std::string* temp, int* fd)
{
    for (int tries = 0; tries < 100; ++tries)
    {
        *temp = TempName(target);
        *fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (*fd >= 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Digits only, into *v; false for anything else.
bool ParseNumber(const std::string& s, long* v)
{
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *v = std::stol(s);
    return true;
}

// Whether a temporary file name (the part after ".tmp-") is a leftover of a
// writer of this machine that no longer runs. Names of older builds carry
// no host: "<pid>-<n>".
bool WriterIsGone(const std::string& tail, const std::string& host)
{
    const auto last = tail.rfind('-');
    long n = 0;
    if (last == std::string::npos || !ParseNumber(tail.substr(last + 1), &n))
        return false;
    const std::string rest = tail.substr(0, last);
    const auto dash = rest.rfind('-');
    const std::string writerHost = dash == std::string::npos ? host : rest.substr(0, dash);
    long pid = 0;
    if (writerHost != host ||
        !ParseNumber(dash == std::string::npos ? rest : rest.substr(dash + 1), &pid) || pid <= 0)
        return false;
    return ::kill((pid_t)pid, 0) != 0 && errno == ESRCH;
}

// Refuses a file that is there but must not be replaced: one the process may
// not write, or one without any write permission (which root could write,
// but the user made it read-only).
int CheckWritable(const std::string& target)
{
    struct stat st;
    if (::stat(target.c_str(), &st) != 0)
        return 0;
    if ((st.st_mode & 0222) == 0)
        return EACCES;
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}
// Gives a new file the owner and group of the one it stands in for, as far
// as the process may: root may set both, a user only a group of its own.
// Done before any chmod, which a chown would clear set-id bits after.
void KeepOwner(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, (uid_t)-1, old.st_gid);
}

// Gives a new file the owner, group and the permission bits in keep of the
// file at path; false when there is no file there.
bool KeepOwnerAndMode(int fd, const std::string& path, mode_t keep)
{
    struct stat old;
    if (::stat(path.c_str(), &old) != 0)
        return false;
    KeepOwner(fd, old);
    ::fchmod(fd, old.st_mode & keep);
    return true;
}

// Gives a file this process has just made in folder the owner and group of
// that folder, as far as the process may: a host run by root under sudo
// with the user's HOME must not leave the user files it cannot replace.
void TakeFolderOwner(int fd, const std::string& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0)
        KeepOwner(fd, st);
}

// Renames from to to unless to exists; 0 or errno (EEXIST when it does).
// Where the file system cannot rename without replacing, a hard link does
// the same; where it has no links either, the name is checked first.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (::link(from.c_str(), to.c_str()) == 0)
    {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
        return errno;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Removes the leftovers of dead writers in folder whose names start with
// prefix; the number removed.
int RemoveStale(const std::string& folder, const std::string& prefix)
{
    const std::string host = HostName();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(dir))
    {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) == 0 &&
            WriterIsGone(name.substr(prefix.size()), host) &&
            ::unlink((folder + "/" + name).c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a backup's name starts and ends with: "<folder>/<name> backup " and
// the file's extension ("<name> backup 2024-05-01 123005.txt").
void BackupNameParts(const std::string& path, std::string* stem, std::string* ext)
{
    *stem = path;
    ext->clear();
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    {
        *stem = path.substr(0, dot);
        *ext = path.substr(dot);
    }
    *stem += " backup ";
}
} // namespace

bool PresetFileId::operator==(const PresetFileId& o) const
{
    if (!exists || !o.exists)
        return exists == o.exists;
    return dev == o.dev && ino == o.ino && size == o.size && mtimeSec == o.mtimeSec &&
           mtimeNsec == o.mtimeNsec;
}

PresetFileId PresetFileStat(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return IdOf(st);
}

int PresetFileReadAll(const std::string& path, std::string* bytes, PresetFileId* id)
{
    bytes->clear();
    *id = {};
    // Non-blocking, so that a pipe in the file's place cannot hang the editor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    int err = 0;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if ((int64_t)st.st_size > kPresetFileMaxSize)
        err = EFBIG;
    if (err == 0)
    {
        *id = IdOf(st);
        char buf[65536];
        for (;;)
        {
            const ssize_t n = ::read(fd, buf, sizeof(buf));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                err = errno;
                break;
            }
            if (n == 0)
                break;
            bytes->append(buf, (size_t)n);
            if ((int64_t)bytes->size() > kPresetFileMaxSize)
            {
                err = EFBIG;
                break;
            }
        }
    }
    ::close(fd);
    if (err != 0)
    {
        bytes->clear();
        *id = {};
    }
    return err;
}

int PresetFileWriteAtomic(const std::string& path, const std::string& bytes, PresetFileId* id,
                          const std::function<int()>& beforeRename)
{
    std::string target;
    int err = WriteTarget(path, &target);
    if (err == 0)
        err = CheckWritable(target);
    if (err == 0)
        err = Fault(PresetFileStep::Create, target);
    if (err != 0)
        return err;
    std::string temp;
    int fd = -1;
    err = CreateTemp(target, &temp, &fd);
    if (err != 0)
        return err;
    if (!KeepOwnerAndMode(fd, target, 07777))
        TakeFolderOwner(fd, FolderOf(target));

    err = FillAndClose(fd, target, bytes);
    if (err == 0)
        err = Fault(PresetFileStep::Rename, target);
    if (err == 0 && beforeRename)
        err = beforeRename();
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err != 0)
    {
        ::unlink(temp.c_str());
        return err;
    }
    SyncFolder(target);
    if (id != nullptr)
        *id = PresetFileStat(target);
    return 0;
}

int PresetFileMayReplace(const std::string& path)
{
    std::string target;
    const int err = WriteTarget(path, &target);
    return err != 0 ? err : CheckWritable(target);
}

int PresetFileRemoveStaleTemps(const std::string& path)
{
    std::string target;
    if (WriteTarget(path, &target) != 0)
        return 0;
    int removed = RemoveStale(FolderOf(target), TempPrefix(NameOf(target)));
    // Backups are written under a temporary name beside the path itself.
    if (target != path)
        removed += RemoveStale(FolderOf(path), TempPrefix(NameOf(path)));
    return removed;
}

int PresetFileMakeFolder(const std::string& path)
{
    const std::string folder = FolderOf(path);
    for (size_t pos = 0; pos != std::string::npos;)
    {
        pos = folder.find('/', pos + 1);
        const std::string part = folder.substr(0, pos);
        if (::mkdir(part.c_str(), 0777) == 0)
        {
            const int fd = ::open(part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0)
            {
                TakeFolderOwner(fd, FolderOf(part));
                ::close(fd);
            }
        }
        else if (errno != EEXIST)
        {
            return errno;
        }
    }
    return 0;
}

int PresetFileWriteBackup(const std::string& path, const std::string& bytes,
                          std::string* backupPath)
{
    std::string stem, ext;
    BackupNameParts(path, &stem, &ext);
    const std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char date[64];
    std::strftime(date, sizeof(date), "%Y-%m-%d %H%M%S", &local);
    stem += date;

    int err = Fault(PresetFileStep::Create, path);
    if (err != 0)
        return err;
    // Written whole under a temporary name, then given the backup's name: a
    // save killed meanwhile leaves only a temporary file, which a later save
    // removes.
    std::string temp;
    int fd = -1;
    err = CreateTemp(path, &temp, &fd);
    if (err != 0)
        return err;
    // A file kept private stays private in its backup: the same permissions
    // (without set-id bits) before any byte is written.
    KeepOwnerAndMode(fd, path, 0777);
    err = FillAndClose(fd, stem + ext, bytes);
    if (err != 0)
    {
        ::unlink(temp.c_str());
        return err;
    }
    for (int n = 1; n < 1000; ++n)
    {
        std::string name = stem;
        if (n > 1)
            name += " " + std::to_string(n);
        name += ext;
        err = RenameNoReplace(temp, name);
        if (err == EEXIST)
            continue;
        if (err != 0)
            break;
        SyncFolder(name);
        *backupPath = name;
        return 0;
    }
    ::unlink(temp.c_str());
    return err != 0 ? err : EEXIST;
}

bool PresetFileFindBackup(const std::string& path, const std::string& bytes,
                          std::string* backupPath)
{
    std::string stem, ext;
    BackupNameParts(path, &stem, &ext);
    const std::string folder = FolderOf(path);
    const std::string prefix = NameOf(stem);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    bool found = false;
    while (const dirent* e = ::readdir(dir))
    {
        const std::string name = e->d_name;
        if (name.size() < prefix.size() + ext.size() ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
            continue;
        // Only files of the size are read; a backup is written once and
        // never changed, so one of the same bytes is this one.
        const std::string candidate = folder + "/" + name;
        struct stat st;
        if (::lstat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            (uint64_t)st.st_size != bytes.size())
            continue;
        std::string held;
        PresetFileId id;
        if (PresetFileReadAll(candidate, &held, &id) == 0 && held == bytes)
        {
            *backupPath = candidate;
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

int PresetFileLock::Take(const std::string& path, int waitMs)
{
    Release();
    lockPath.clear();
    std::string target;
    const int resolved = WriteTarget(path, &target);
    if (resolved != 0)
        return resolved;
    lockPath = target + ".lock";
    // Polled rather than blocking: a blocking wait could only be cut short by
    // a signal, and the signals belong to the host.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (bool again = false;; again = true)
    {
        if (again && std::chrono::steady_clock::now() >= deadline)
        {
            Release();
            return ETIMEDOUT;
        }
        if (fd < 0)
        {
            // Opened without blocking and never through a link: a pipe in
            // its place would hang the save, a device worse, and a link to
            // the preset file would lock a file the rename replaces.
            fd = ::open(lockPath.c_str(),
                        O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
            if (fd >= 0)
                TakeFolderOwner(fd, FolderOf(lockPath));
            else if (errno == EEXIST)
            {
                fd = ::open(lockPath.c_str(),
                            O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
                // Removed between the two opens: made again.
                if (fd < 0 && errno == ENOENT)
                    continue;
            }
            if (fd < 0)
                return errno == ELOOP || errno == EMLINK ? ELOOP : errno;
            struct stat st;
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            {
                Release();
                return EINVAL;
            }
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            // Taken, but perhaps on a file that another program's lock file
            // has replaced meanwhile: then that one is the lock.
            if (Holds())
                return 0;
            Release();
            continue;
        }
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK)
        {
            Release();
            // A file system without locks: save as before there were any.
            unlocked = err == ENOLCK || err == EOPNOTSUPP || err == EINVAL;
            return unlocked ? 0 : err;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool PresetFileLock::Holds() const
{
    if (unlocked)
        return true;
    struct stat held, named;
    return fd >= 0 && ::fstat(fd, &held) == 0 && ::lstat(lockPath.c_str(), &named) == 0 &&
           S_ISREG(named.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void PresetFileLock::Release()
{
    if (fd >= 0)
        ::close(fd); // closing the last descriptor of the lock file unlocks it
    fd = -1;
    unlocked = false;
}

void PresetFileSetFaultHook(PresetFileFaultFn fn)
{
    gFault.store(fn);
}
