#include "PresetFileIO.h"

#include "PresetTestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
PresetFileStep gFailStep;
int FailAt(PresetFileStep step, const char*)
{
    return step == gFailStep ? ENOSPC : 0;
}

struct PresetFileIO : testing::Test
{
    void TearDown() override { PresetFileSetFaultHook(nullptr); }
    PresetTestFolder folder;
};
} // namespace

TEST_F(PresetFileIO, RewriteReplacesTheFileAndKeepsItsPermissions)
{
    const std::string path = folder.Path("Presets.txt");
    PresetTestFolder::Write(path, "old");
    ::chmod(path.c_str(), 0640);
    const PresetFileId before = PresetFileStat(path);

    PresetFileId after;
    ASSERT_EQ(PresetFileWriteAtomic(path, "new text", &after), 0);
    EXPECT_EQ(PresetTestFolder::Read(path), "new text");
    EXPECT_EQ(after, PresetFileStat(path));
    EXPECT_NE(after, before);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Presets.txt"});

    std::string bytes;
    PresetFileId id;
    ASSERT_EQ(PresetFileReadAll(path, &bytes, &id), 0);
    EXPECT_EQ(bytes, "new text");
    EXPECT_EQ(id, after);
}

// A write that fails at any step, half-way through the bytes included, leaves
// the old file exactly as it was and no temporary file behind.
TEST_F(PresetFileIO, FailedRewriteLeavesTheOldFileWhole)
{
    const std::string path = folder.Path("Presets.txt");
    const std::string old =
        "preset name = \"Keep\", plug = Brimline 6, version = 617, numparam = 0\n";
    PresetTestFolder::Write(path, old);
    const std::string big(100000, 'x');
    for (PresetFileStep step : {PresetFileStep::Create, PresetFileStep::Write, PresetFileStep::Sync,
                                PresetFileStep::Rename})
    {
        SCOPED_TRACE((int)step);
        gFailStep = step;
        PresetFileSetFaultHook(FailAt);
        EXPECT_EQ(PresetFileWriteAtomic(path, big), ENOSPC);
        EXPECT_EQ(PresetTestFolder::Read(path), old);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"Presets.txt"});
    }
}

TEST_F(PresetFileIO, UnwritableOrMissingFolderFailsWithoutTouchingTheFile)
{
    EXPECT_EQ(PresetFileWriteAtomic(folder.Path("absent/Presets.txt"), "x"), ENOENT);
    PresetTestFolder::Write(folder.Path("plain"), "a file where the folder should be");
    EXPECT_EQ(PresetFileWriteAtomic(folder.Path("plain/Presets.txt"), "x"), ENOTDIR);

    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string path = folder.Path("Presets.txt");
    PresetTestFolder::Write(path, "old");
    ::chmod(folder.dir.c_str(), 0555);
    EXPECT_EQ(PresetFileWriteAtomic(path, "new"), EACCES);
    ::chmod(folder.dir.c_str(), 0755);
    EXPECT_EQ(PresetTestFolder::Read(path), "old");
}

TEST_F(PresetFileIO, LinkStaysALinkToTheRewrittenFile)
{
    const std::string real = folder.Path("real.txt");
    const std::string link = folder.Path("Presets.txt");
    PresetTestFolder::Write(real, "old");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    ASSERT_EQ(PresetFileWriteAtomic(link, "new"), 0);
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(PresetTestFolder::Read(real), "new");
}

TEST_F(PresetFileIO, BackupsAreDatedAndNeverReplaced)
{
    const std::string path = folder.Path("Brimline 6 Presets.txt");
    std::string first, second;
    ASSERT_EQ(PresetFileWriteBackup(path, "one", &first), 0);
    ASSERT_EQ(PresetFileWriteBackup(path, "two", &second), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(PresetTestFolder::Read(first), "one");
    EXPECT_EQ(PresetTestFolder::Read(second), "two");
    const std::string name = std::filesystem::path(first).filename().string();
    EXPECT_EQ(name.rfind("Brimline 6 Presets backup 2", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".txt");

    gFailStep = PresetFileStep::Write;
    PresetFileSetFaultHook(FailAt);
    std::string third;
    EXPECT_EQ(PresetFileWriteBackup(path, "three", &third), ENOSPC);
    EXPECT_EQ(folder.Names().size(), 2u); // the half-written backup is gone

    // While the bytes go to disk, no file has a backup's name yet: a save
    // killed there leaves a temporary file, which the next save removes.
    static std::vector<std::string> whileWriting;
    static PresetTestFolder* seen = &folder;
    PresetFileSetFaultHook(
        [](PresetFileStep step, const char*)
        {
            if (step == PresetFileStep::Sync)
                whileWriting = seen->Names();
            return 0;
        });
    std::string fourth;
    ASSERT_EQ(PresetFileWriteBackup(path, "four", &fourth), 0);
    ASSERT_EQ(whileWriting.size(), 3u);
    EXPECT_EQ(whileWriting[2].rfind("Brimline 6 Presets.txt.tmp-", 0), 0u) << whileWriting[2];
    EXPECT_EQ(folder.Names().size(), 3u);
    EXPECT_EQ(PresetTestFolder::Read(fourth), "four");
}

// A file kept private stays private in its backup; one kept read-only has
// a read-only backup.
TEST_F(PresetFileIO, BackupTakesTheFilesPermissions)
{
    const std::string path = folder.Path("Presets.txt");
    for (const mode_t mode : {0600, 0640, 0444})
    {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        ::chmod(path.c_str(), 0644);
        PresetTestFolder::Write(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        std::string backup;
        ASSERT_EQ(PresetFileWriteBackup(path, "old", &backup), 0);
        struct stat st;
        ASSERT_EQ(::stat(backup.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(PresetTestFolder::Read(backup), "old");
    }
}

// A host run by root (started with sudo) saves the user's file: the file and
// its backups stay the user's, or every later save by the user is refused.
TEST_F(PresetFileIO, RewriteAndBackupKeepTheFilesOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const std::string path = folder.Path("Presets.txt");
    PresetTestFolder::Write(path, "old");
    ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    std::string backup;
    ASSERT_EQ(PresetFileWriteBackup(path, "old", &backup), 0);
    ASSERT_EQ(PresetFileWriteAtomic(path, "new"), 0);
    for (const std::string& p : {path, backup})
    {
        struct stat st;
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u) << p;
        EXPECT_EQ(st.st_gid, 4322u) << p;
    }
}

TEST_F(PresetFileIO, ReadReportsWhatKeptItFromReading)
{
    std::string bytes = "stale";
    PresetFileId id;
    EXPECT_EQ(PresetFileReadAll(folder.Path("none.txt"), &bytes, &id), ENOENT);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(id.exists);
    EXPECT_EQ(PresetFileReadAll(folder.dir.string(), &bytes, &id), EISDIR);
    ASSERT_EQ(::mkfifo(folder.Path("pipe").c_str(), 0644), 0);
    EXPECT_EQ(PresetFileReadAll(folder.Path("pipe"), &bytes, &id), EINVAL); // and does not hang
    EXPECT_FALSE(PresetFileStat(folder.Path("none.txt")).exists);
}

// A file the user made read-only is never replaced: not when the process may
// not write it, nor when it has no write permission at all, which root (who
// may write anything) respects too.
TEST_F(PresetFileIO, WriteProtectedFileIsLeftAsItIs)
{
    const bool root = ::geteuid() == 0;
    const struct
    {
        mode_t mode;
        int err;
    } cases[] = {
        {0444, EACCES},
        {0400, EACCES},
        {0466, root ? 0 : EACCES}, // others may write; the owner may not
        {0644, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode);
        const std::string path = folder.Path("Presets.txt");
        ::chmod(path.c_str(), 0644);
        PresetTestFolder::Write(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(PresetFileWriteAtomic(path, "new"), c.err);
        EXPECT_EQ(PresetTestFolder::Read(path), c.err == 0 ? "new" : "old");
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"Presets.txt"});
    }
}

// A link whose target is missing (a folder not mounted, a file not synced
// yet) stays a link: the file is written where it points when that folder
// is there, and otherwise the write fails.
TEST_F(PresetFileIO, DanglingLinkIsWrittenThroughOrRefused)
{
    std::filesystem::create_directories(folder.dir / "synced");
    const struct
    {
        const char* what;
        std::string target;   // as the link holds it
        std::string resolved; // where the file lands, "" when it cannot
    } cases[] = {
        {"absolute", folder.Path("synced/abs.txt"), folder.Path("synced/abs.txt")},
        {"relative", "synced/rel.txt", folder.Path("synced/rel.txt")},
        {"folder missing", folder.Path("unmounted/Presets.txt"), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string link = folder.Path(std::string("link-") + c.what);
        ASSERT_EQ(::symlink(c.target.c_str(), link.c_str()), 0);
        EXPECT_EQ(PresetFileWriteAtomic(link, "new"), c.resolved.empty() ? ENOENT : 0);
        struct stat st;
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        if (!c.resolved.empty())
        {
            EXPECT_EQ(PresetTestFolder::Read(c.resolved), "new");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.dir / "unmounted"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link-absolute", "link-folder missing",
                                                        "link-relative", "synced"}));
}
