#include "PresetFileTarget.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
// The path a write to p ends up at: every link followed, also a last one
// whose target does not exist yet (the writer follows it and makes the
// target), and the rest of the path spelled as the system spells it.
fs::path Resolved(const fs::path& p)
{
    std::error_code ec;
    fs::path at = fs::absolute(p, ec);
    if (ec)
        at = p;
    // A bounded number of hops: a loop of links is never written through.
    for (int hops = 0; hops < 40; ++hops)
    {
        const fs::file_status s = fs::symlink_status(at, ec);
        if (ec || !fs::is_symlink(s))
            break;
        const fs::path to = fs::read_symlink(at, ec);
        if (ec)
            break;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    const fs::path canonical = fs::weakly_canonical(at, ec);
    return ec ? at.lexically_normal() : canonical;
}

bool SameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec))
        return fs::equivalent(a, b, ec) && !ec;
    return a == b;
}

// The path with its folder resolved but its last part as given: where a
// file beside a link to it lies.
fs::path FolderResolved(const fs::path& p)
{
    std::error_code ec;
    fs::path at = fs::absolute(p, ec);
    if (ec)
        at = p;
    return at.has_parent_path() ? Resolved(at.parent_path()) / at.filename() : at;
}

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

bool PresetFileIsUserFile(const std::string& userFile, const std::string& target)
{
    return !userFile.empty() && !target.empty() && SameFile(Resolved(target), Resolved(userFile));
}

bool PresetFileIsUserFileOrKin(const std::string& userFile, const std::string& target)
{
    if (userFile.empty() || target.empty())
        return false;
    const fs::path user = Resolved(userFile);
    const fs::path to = Resolved(target);
    const fs::path lock = Resolved(userFile + ".lock");
    if (SameFile(to, user) || SameFile(to, lock))
        return true;
    const std::string name = to.filename().string();
    const auto isBackup = [&](const fs::path& of)
    {
        return SameFile(to.parent_path(), of.parent_path()) &&
               StartsWith(name, of.stem().string() + " backup ") &&
               EndsWith(name, of.extension().string());
    };
    // Backups lie beside the path the save was given, which may be a link
    // to the file from another folder.
    if (isBackup(user) || isBackup(FolderResolved(userFile)))
        return true;
    return SameFile(to.parent_path(), user.parent_path()) &&
           (name == user.filename().string() || name == lock.filename().string());
}
