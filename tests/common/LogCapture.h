#pragma once

#include "log/KoLog.h"

#include <string>
#include <vector>

// Collects log lines in memory while it lives, with the decorations given,
// and puts the logger's globals back afterwards. A test may install another
// sink meanwhile; it is removed all the same.
class LogCapture
{
public:
    explicit LogCapture(unsigned int flags = 0)
        : savedFlags(gKoLogFlags), savedFlushLevel(gKoLogFlushLevel), savedLevel(gKoLogLevel)
    {
        gKoLogFlags = flags;
        gKoLogLastThreadID = 0;
        gKoLogFn = Collect;
        gKoLogFnArg = &lines;
        gKoLogFp = nullptr;
    }
    ~LogCapture()
    {
        gKoLogFn = nullptr;
        gKoLogFnArg = nullptr;
        gKoLogFp = nullptr;
        gKoLogFlags = savedFlags;
        gKoLogFlushLevel = savedFlushLevel;
        gKoLogLevel = savedLevel;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

private:
    static int Collect(void* arg, int, const char* line)
    {
        static_cast<std::vector<std::string>*>(arg)->push_back(line);
        return 0;
    }

    unsigned int savedFlags;
    int savedFlushLevel;
    int savedLevel;
};
