/*
 * Tests how KoLog builds lines. It covers decorations chosen by gKoLogFlags, date, time and
 * thread-id formats, the mark for a new thread, cutting at kKoLogLineMax, doing nothing without a
 * sink, and flushing the file sink by level. The KoLogLines fixture sets the flags, logs one
 * level-3 line through KoLog with a va_list, and returns the line LogCapture received.
 */
#include "log/KoLog.h"
#include "LogCapture.h"
#include "TestHome.h"
#include "TextShape.h"

#include <gtest/gtest.h>

#include <fstream>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The thread id the log is expected to print: the high and low halves of the 64-bit pthread handle
// ORed into 32 bits.
uint32_t ExpectedThreadId()
{
    const auto h = static_cast<uint64_t>(pthread_self());
    return static_cast<uint32_t>(h >> 32) | static_cast<uint32_t>(h);
}

// Builds single lines with the decorations given and returns them.
struct KoLogLines : testing::Test
{
    LogCapture capture;
    std::vector<std::string>& lines = capture.lines;

    // Expects exactly one new captured line and returns it, or an empty string if nothing was ever
    // captured.
    std::string Line(unsigned int flags, const char* tag, const char* format, ...)
    {
        gKoLogFlags = flags;
        const size_t before = lines.size();
        va_list args;
        va_start(args, format);
        KoLog(tag, 3, format, args);
        va_end(args);
        EXPECT_EQ(lines.size(), before + 1);
        return lines.empty() ? "" : lines.back();
    }
};
} // namespace

TEST_F(KoLogLines, DecorationsAppearInTheirOrder)
{
    struct Case
    {
        unsigned int flags;
        const char* tag;
        const char* format;
        const char* expected;
    };
    // The rows show what each flag does. 0 gives the bare message and 0x04 prefixes the tag and a
    // space. 0x08 adds a final break unless the message already ends in "\n" or "\r\n", so an
    // empty message gives just "\n". 0x100 turns each "\r\n" into "\n".
    const Case cases[] = {
        {0, "KofxC", "plain", "plain"},
        {0x04 | 0x08, "KofxC", "Reset()", "KofxC Reset()\n"},
        {0x10 | 0x20 | 0x04, "T", "m", "\n T m"},
        {0x08, "T", "ends in a break\n", "ends in a break\n"},
        {0x08, "T", "", "\n"},
        {0x08, "T", "a\r\n", "a\r\n"},
        {0x100 | 0x08, "T", "a\r\nb\r\nc", "a\nb\nc\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Line(c.flags, c.tag, c.format), c.expected) << "flags " << c.flags;

    // A format that ends in a line break gets no second one from its arguments.
    EXPECT_EQ(Line(0x08, "FxUIParam", "%s %s\n", "Threshold", "-3.0 dB"), "Threshold -3.0 dB\n");
}

TEST_F(KoLogLines, DateTimeAndThreadIdHaveTheirFormats)
{
    // The flags at load: time, source, final break.
    EXPECT_TRUE(TextHasShape(Line(14, "KofxC", "Reset()"), "##:##:##.000 KofxC Reset()\n"));
    // The banner's decorations: leading break, date, time, source, final break.
    const std::string banner = "============================== Log started at level 3\n";
    EXPECT_TRUE(
        TextHasShape(Line(31, "KoLog", "============================== Log started at level %d", 3),
                     "\n##-##-#### ##:##:##.000 KoLog " + banner));

    char id[16];
    // The thread-id decoration is eight lowercase hex digits and a space before the message.
    snprintf(id, sizeof(id), "%08x ", ExpectedThreadId());
    EXPECT_EQ(Line(0x40, "T", "x"), std::string(id) + "x");
}

TEST_F(KoLogLines, ThreadMarkFlagsTheFirstLineOfEachNewThread)
{
    // The first line from a thread starts with "!"; later lines from the same thread start with a
    // space.
    EXPECT_EQ(Line(0x80, "T", "a"), "!a");
    EXPECT_EQ(Line(0x80, "T", "b"), " b");
    // The id folds the handle's halves together, so two threads can share one
    // now and then; the mark follows the ids.
    uint32_t otherId = 0;
    std::thread(
        [&otherId]
        {
            otherId = ExpectedThreadId();
            // The flags are still 0x80 from the previous Line call, so this line carries the mark.
            KoLog3("T", "c");
        })
        .join();
    const char* mark = otherId != ExpectedThreadId() ? "!" : " ";
    EXPECT_EQ(lines.back(), std::string(mark) + "c");
    // Coming back to the test thread changes the id again, so it gets the same mark as the other
    // thread's line.
    EXPECT_EQ(Line(0x80, "T", "d"), std::string(mark) + "d");
}

TEST_F(KoLogLines, OversizedPartsAreCutAtTheLineLimit)
{
    const std::string tooLarge = "*log message too large*\n";
    // The limit counts the terminator, so kKoLogLineMax - 1 characters fit and the final break
    // brings the line to exactly kKoLogLineMax.
    const std::string fits(kKoLogLineMax - 1, 'm');
    const std::string oneMore(kKoLogLineMax, 'm');
    const std::string longTag(kKoLogLineMax + 6, 't');
    // The tag plus its space use kKoLogLineMax - 13 places, leaving 13 for the start of the
    // too-large notice.
    const std::string nearTag(kKoLogLineMax - 14, 't');
    struct Case
    {
        const char* name;
        unsigned int flags;
        std::string tag;
        std::string message;
        std::string expected;
    };
    const Case cases[] = {
        {"2000 characters", 0x04 | 0x08, "KofxC", std::string(2000, 'm'), "KofxC " + tooLarge},
        // The final break takes the place the message's terminator had.
        {"message that just fits", 0x08, "T", fits, fits + "\n"},
        {"one character more", 0x08, "T", oneMore, tooLarge},
        {"tag fills the line", 0x04 | 0x08, longTag, "x", longTag.substr(0, kKoLogLineMax)},
        {"notice cut to the room", 0x04 | 0x08, nearTag, std::string(20, 'm'),
         nearTag + " " + tooLarge.substr(0, 13)},
    };
    for (const Case& c : cases)
    {
        const std::string line = Line(c.flags, c.tag.c_str(), "%s", c.message.c_str());
        EXPECT_EQ(line, c.expected) << c.name;
        // Whatever is cut, no line exceeds the limit.
        EXPECT_LE(line.size(), static_cast<size_t>(kKoLogLineMax)) << c.name;
    }
}

TEST(KoLog, WithoutSinkNothingHappens)
{
    ASSERT_EQ(gKoLogFn, nullptr);
    // With no sink, the last thread id is left untouched, so the call returns before thread
    // tracking; it is reset to 0 for later tests.
    gKoLogLastThreadID = 77;
    KoLog3("T", "dropped");
    EXPECT_EQ(gKoLogLastThreadID, 77u);
    gKoLogLastThreadID = 0;
}

TEST(KoLog, FileSinkFlushesOnlyUpToTheFlushLevel)
{
    const std::string path = TestHomeDir() + "/flush log.txt";
    FILE* fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    static char buffer[1 << 16];
    // Full buffering keeps lines out of the file until an explicit flush; 64 KiB holds every line
    // written here.
    setvbuf(fp, buffer, _IOFBF, sizeof(buffer));
    LogCapture restore(0x08);
    // At flush level 2, a level-3 line stays buffered, and a level-2 line flushes it along with
    // itself.
    gKoLogFlushLevel = 2;
    gKoLogFn = KoLogToFileFn;
    gKoLogFnArg = fp;
    gKoLogFp = fp;

    auto onDisk = [&]
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    KoLog3("T", "information");
    EXPECT_EQ(onDisk(), "");
    KoLog2("T", "error");
    EXPECT_EQ(onDisk(), "information\nerror\n");
    KoLog4("T", "debugging");
    // The level-1 flush also writes the buffered level-4 line.
    KoLog1("T", "critical");
    EXPECT_EQ(onDisk(), "information\nerror\ndebugging\ncritical\n");

    // Levels 4 and 5 are the render thread's: never flushed there, even when
    // the flush level asks for them; the next line of level 3 or less is.
    gKoLogFlushLevel = 5;
    KoLog4("T", "automation");
    KoLog5("T", "block timing");
    EXPECT_EQ(onDisk(), "information\nerror\ndebugging\ncritical\n");
    KoLog3("T", "life cycle");
    EXPECT_EQ(onDisk(), "information\nerror\ndebugging\ncritical\nautomation\nblock "
                        "timing\nlife cycle\n");

    gKoLogFn = nullptr;
    gKoLogFp = nullptr;
    fclose(fp);

    // With no file the sink returns EOF.
    EXPECT_EQ(KoLogToFileFn(nullptr, 1, "no file"), EOF);
}

TEST(KoLog, LevelReadsLikeAPlainNumber)
{
    // The capture object puts the level back after the test.
    LogCapture restore;
    gKoLogLevel = 4;
    EXPECT_TRUE(gKoLogLevel >= 4);
    EXPECT_FALSE(gKoLogLevel >= 5);
    EXPECT_EQ(KoLogGetLevel(), 4);
}
