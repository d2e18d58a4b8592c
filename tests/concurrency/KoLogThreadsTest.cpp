/*
 * Four workers each log 300 lines ending in a 200-character payload of their own letter, while a
 * fifth thread flips the level between 4 and 5 and output goes to a file in the temporary home.
 * The file is then read back: each line must match the decorated prefix, carry its worker's next
 * line number and the whole payload, and keep one thread id per worker.
 */
#include "LogCapture.h"
#include "TestHome.h"
#include "TextShape.h"
#include "log/KoLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kWorkers = 4;
constexpr int kLinesEach = 300;
constexpr int kPayload = 200;
} // namespace

// Workers log at once, with every decoration, while another thread changes
// the level: each line in the file must come out whole, with its own date,
// time and thread id, and none may be lost.
TEST(KoLogThreads, LinesOfConcurrentThreadsStayWhole)
{
    const std::string path = TestHomeDir() + "/threads log.txt";
    FILE* fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    LogCapture restore(0x01 | 0x02 | 0x40 | 0x80 | 0x04 | 0x08);
    gKoLogFlushLevel = 0;
    gKoLogLevel = 5;
    // The function, its argument and gKoLogFp all name the one file; they are cleared before the
    // file is closed.
    gKoLogFn = KoLogToFileFn;
    gKoLogFnArg = fp;
    gKoLogFp = fp;

    std::atomic<bool> go{false};
    std::atomic<int> running{kWorkers};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkers; ++w)
        threads.emplace_back(
            [w, &go, &running]
            {
                const std::string payload(kPayload, static_cast<char>('a' + w));
                while (!go)
                    std::this_thread::yield();
                // Both levels the flipper sets pass this check, so every one of the 1200 lines
                // must reach the file.
                for (int i = 0; i < kLinesEach; ++i)
                    if (gKoLogLevel >= 4)
                        KoLog4("KoLogThreads", "worker %d line %d %s", w, i, payload.c_str());
                --running;
            });
    threads.emplace_back(
        [&go, &running]
        {
            // Releasing the workers from this thread means the level is already being flipped when
            // they start logging.
            go = true;
            for (int i = 0; running > 0; ++i)
                gKoLogLevel = (i & 1) ? 4 : 5;
        });
    for (std::thread& t : threads)
        t.join();

    gKoLogFn = nullptr;
    gKoLogFp = nullptr;
    fclose(fp);

    // Date, time, thread id, thread mark, then the source and the message.
    const std::string prefix = "##-##-#### ##:##:##.000 %%%%%%%% ";
    std::ifstream in(path);
    std::string text;
    std::vector<int> nextLine(kWorkers, 0);
    std::map<int, std::string> idOfWorker;
    int count = 0;
    while (std::getline(in, text))
    {
        ASSERT_GT(text.size(), prefix.size() + 1) << text;
        const std::string id = text.substr(prefix.find('%'), 8);
        // The shape takes a literal .000 as the fraction of the second, and the character right
        // after the prefix must be the thread mark.
        ASSERT_TRUE(TextHasShape(text.substr(0, prefix.size()), prefix)) << text;
        const char mark = text[prefix.size()];
        ASSERT_TRUE(mark == '!' || mark == ' ') << text;
        int w = -1;
        int i = -1;
        // %n stores how far the scan got, past the blank after the line number, so the rest is the
        // payload; it adds nothing to the count of 2.
        int used = 0;
        ASSERT_EQ(sscanf(text.c_str() + prefix.size() + 1, "KoLogThreads worker %d line %d %n", &w,
                         &i, &used),
                  2)
            << text;
        ASSERT_TRUE(w >= 0 && w < kWorkers) << text;
        EXPECT_EQ(i, nextLine[w]++);
        EXPECT_EQ(text.substr(prefix.size() + 1 + used),
                  std::string(kPayload, static_cast<char>('a' + w)));
        auto [it, first] = idOfWorker.emplace(w, id);
        EXPECT_TRUE(first || it->second == id) << text;
        ++count;
    }
    EXPECT_EQ(count, kWorkers * kLinesEach);
}
