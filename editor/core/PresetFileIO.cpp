#include "PresetFileIO.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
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

// The file a write replaces: the target of a symbolic link, so that a link
// the user made stays a link.
std::string WriteTarget(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr)
            return resolved;
    }
    return path;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

std::string TempName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    char tail[64];
    std::snprintf(tail, sizeof(tail), ".tmp-%ld-%u", (long)::getpid(), counter.fetch_add(1));
    return target + tail;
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

int PresetFileWriteAtomic(const std::string& path, const std::string& bytes, PresetFileId* id)
{
    const std::string target = WriteTarget(path);
    const std::string temp = TempName(target);

    int err = Fault(PresetFileStep::Create, target);
    if (err != 0)
        return err;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    struct stat old;
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);

    err = FillAndClose(fd, target, bytes);
    if (err == 0)
        err = Fault(PresetFileStep::Rename, target);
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

int PresetFileMakeFolder(const std::string& path)
{
    const std::string folder = FolderOf(path);
    for (size_t pos = 0; pos != std::string::npos;)
    {
        pos = folder.find('/', pos + 1);
        const std::string part = folder.substr(0, pos);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

int PresetFileWriteBackup(const std::string& path, const std::string& bytes,
                          std::string* backupPath)
{
    std::string stem = path;
    std::string ext;
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    {
        stem = path.substr(0, dot);
        ext = path.substr(dot);
    }
    const std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char date[64];
    std::strftime(date, sizeof(date), " backup %Y-%m-%d %H%M%S", &local);

    int err = Fault(PresetFileStep::Create, path);
    if (err != 0)
        return err;
    for (int n = 1; n < 1000; ++n)
    {
        std::string name = stem + date;
        if (n > 1)
            name += " " + std::to_string(n);
        name += ext;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return errno;
        err = FillAndClose(fd, name, bytes);
        if (err != 0)
        {
            ::unlink(name.c_str());
            return err;
        }
        SyncFolder(name);
        *backupPath = name;
        return 0;
    }
    return EEXIST;
}

void PresetFileSetFaultHook(PresetFileFaultFn fn)
{
    gFault.store(fn);
}
