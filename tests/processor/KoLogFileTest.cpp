/*
 * Tests the log file set-up. It checks how KoLogFileSetUp turns the LogLevel, LogDecor and
 * LogFlushLevel preferences into the global log state and the open file, how KoLogFileTrim
 * shortens an oversized file, and how processors share one open log. The fixture saves the log
 * globals and deletes the log file before and after each test. LogText releases the log so the
 * text is flushed before it is read, which means a test that reads text cannot log to the file
 * afterwards without setting it up again.
 */
#include "KoLogFile.h"
#include "FakeKofx.h"
#include "KoFolders.h"
#include "Ri6Processor.h"
#include "log/KoLog.h"

#include <gtest/gtest.h>

namespace
{
class KoLogFileTest : public testing::Test
{
protected:
    KoLogFileTest()
        : savedLevel(gKoLogLevel), savedFlags(gKoLogFlags), savedFlush(gKoLogFlushLevel),
          prefs(juce::File(), Options())
    {
        KoLogFilePath().deleteFile();
    }
    ~KoLogFileTest() override
    {
        KoLogFileRelease();
        gKoLogLevel = savedLevel;
        gKoLogFlags = savedFlags;
        gKoLogFlushLevel = savedFlush;
        KoLogFilePath().deleteFile();
    }
    static juce::PropertiesFile::Options Options()
    {
        juce::PropertiesFile::Options o;
        // A negative delay keeps JUCE from saving on a timer; with no file given, the values live
        // only in memory.
        o.millisecondsBeforeSaving = -1;
        return o;
    }
    static juce::String LogText()
    {
        KoLogFileRelease(); // flushes and closes
        return KoLogFilePath().loadFileAsString();
    }

    int savedLevel;
    unsigned int savedFlags;
    int savedFlush;
    juce::PropertiesFile prefs; // in memory only
};

// A file of n bytes: 'a' everywhere, with the given bytes at the given offsets.
void WriteFile(const juce::File& f, int n, std::initializer_list<std::pair<int, char>> marks)
{
    juce::MemoryBlock data((size_t)n);
    data.fillWith('a');
    for (auto [at, c] : marks)
        static_cast<char*>(data.getData())[at] = c;
    f.getParentDirectory().createDirectory();
    ASSERT_TRUE(f.replaceWithData(data.getData(), data.getSize()));
}
} // namespace

TEST_F(KoLogFileTest, LevelComesFromPreferencesAndOnlyOneOrMoreOpensTheFile)
{
    const struct
    {
        const char* stored; // null: key absent
        int level;
        bool file;
    } cases[] = {{nullptr, 0, false}, {"9", 5, true}, {"-2", 0, false}, {"1", 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "absent");
        prefs.clear();
        if (c.stored != nullptr)
            prefs.setValue("LogLevel", c.stored);
        KoLogFileSetUp(&prefs);
        EXPECT_EQ((int)gKoLogLevel, c.level);
        EXPECT_EQ(gKoLogFn != nullptr, c.file);
        EXPECT_EQ(KoLogFilePath().existsAsFile(), c.file);
        if (c.file)
        {
            EXPECT_TRUE(LogText().contains("============================== Log started at level " +
                                           juce::String(c.level)));
        }
        KoLogFileRelease();
        EXPECT_EQ(gKoLogFn, nullptr);
        EXPECT_EQ(gKoLogFp, nullptr);
        // Deleted so that the next row's existence check sees only the file its own set-up made.
        KoLogFilePath().deleteFile();
    }
}

TEST_F(KoLogFileTest, BannerCarriesAllDecorationsAndLaterLinesTheChosenOnes)
{
    prefs.setValue("LogLevel", 3);
    prefs.setValue("LogDecor", 4 | 8); // source and final line break only
    prefs.setValue("LogFlushLevel", 9);
    KoLogFileSetUp(&prefs);
    // A flush level of 9 is clamped to 5, as the log level is.
    EXPECT_EQ((int)gKoLogFlushLevel, 5);
    KoLog3("KoProcessor", "after the banner");
    const juce::StringArray lines = juce::StringArray::fromLines(LogText());
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], ""); // the banner's leading line break
    // "MM-DD-YYYY HH:MM:SS.000 KoLog ====..."
    EXPECT_TRUE(lines[1].matchesWildcard("?"
                                         "?-?"
                                         "?-?"
                                         "??? ?"
                                         "?:?"
                                         "?:?"
                                         "?.000 KoLog =====*",
                                         false))
        << lines[1];
    // With only source and final line break chosen, later lines carry no timestamp, just the
    // source and the message.
    EXPECT_EQ(lines[2], "KoProcessor after the banner");
}

TEST_F(KoLogFileTest, TrimKeepsTheLastMebibyteFromItsFirstLineBreak)
{
    const juce::File f = KoLogFilePath();
    const int max = (int)kKoLogFileMaxBytes;

    WriteFile(f, max, {{10, '\n'}});
    EXPECT_FALSE(KoLogFileTrim(f, kKoLogFileMaxBytes)); // exactly 1 MiB stays
    EXPECT_EQ(f.getSize(), max);

    // 1 MiB + 1 bytes: the kept part starts at the first break at or after
    // offset 1, that break included.
    WriteFile(f, max + 1, {{0, '\n'}, {5, '\n'}, {max - 1, 'z'}});
    // The excess is 1 byte and the first break at or after offset 1 is at 5, so max + 1 - 5 bytes
    // stay. The z at max - 1 then lands at the kept size minus 2.
    EXPECT_TRUE(KoLogFileTrim(f, kKoLogFileMaxBytes));
    EXPECT_EQ(f.getSize(), max + 1 - 5);
    juce::MemoryBlock kept;
    f.loadFileAsData(kept);
    EXPECT_EQ(static_cast<const char*>(kept.getData())[0], '\n');
    EXPECT_EQ(static_cast<const char*>(kept.getData())[kept.getSize() - 2], 'z');

    WriteFile(f, max + 100, {{100, '\r'}});
    // A carriage return also counts as a break: cutting at offset 100 leaves exactly max bytes.
    EXPECT_TRUE(KoLogFileTrim(f, kKoLogFileMaxBytes));
    EXPECT_EQ(f.getSize(), max);

    // No line break in the last MiB, or a 0 byte before the first: left whole.
    WriteFile(f, max + 100, {{50, '\n'}});
    EXPECT_FALSE(KoLogFileTrim(f, kKoLogFileMaxBytes));
    EXPECT_EQ(f.getSize(), max + 100);
    // The 0 byte at 200 comes before the break at 300, which keeps the file whole.
    WriteFile(f, max + 100, {{200, 0}, {300, '\n'}});
    EXPECT_FALSE(KoLogFileTrim(f, kKoLogFileMaxBytes));
    EXPECT_EQ(f.getSize(), max + 100);
}

TEST_F(KoLogFileTest, SetUpTrimsAnOversizedLogBeforeAppending)
{
    // The break at 2000 lies past the 1000 excess bytes, so trimming leaves max - 1000 bytes and
    // the banner is appended after them.
    WriteFile(KoLogFilePath(), (int)kKoLogFileMaxBytes + 1000, {{2000, '\n'}});
    prefs.setValue("LogLevel", 2);
    KoLogFileSetUp(&prefs);
    const juce::String text = LogText();
    EXPECT_LT(KoLogFilePath().getSize(), kKoLogFileMaxBytes + 200);
    EXPECT_TRUE(text.contains("Log started at level 2"));
}

TEST_F(KoLogFileTest, TwoProcessorsShareOneFileAndOneBanner)
{
    // The first processor reads "LogLevel" from its preferences file.
    const juce::File prefsFile =
        KoGetUserAppDataDir("Kovaro").getChildFile("Brimline 6/Brimline 6 Prefs.xml");
    {
        juce::PropertiesFile stored(prefsFile, Options());
        stored.setValue("LogLevel", 3);
        ASSERT_TRUE(stored.save());
    }
    auto first = std::make_unique<Ri6Processor>(new FakeConfig());
    auto second = std::make_unique<Ri6Processor>(new FakeConfig());
    ASSERT_NE(gKoLogFp, nullptr);
    // The file stays open while any processor remains and closes with the last one.
    first.reset();
    EXPECT_NE(gKoLogFp, nullptr);
    second.reset();
    EXPECT_EQ(gKoLogFp, nullptr);
    EXPECT_EQ(gKoLogFn, nullptr);

    const juce::String text = KoLogFilePath().loadFileAsString();
    int banners = 0;
    for (const auto& l : juce::StringArray::fromLines(text))
        banners += l.contains("Log started at level 3") ? 1 : 0;
    EXPECT_EQ(banners, 1);
    EXPECT_TRUE(text.contains("product: Brimline 6 v6.17"));
    EXPECT_TRUE(text.contains("~KoProcessor"));
    // Removed so that later tests do not read LogLevel 3 from it.
    prefsFile.deleteFile();
}
