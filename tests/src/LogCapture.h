#pragma once

#include "KoLog.h"

#include <string>
#include <vector>

// Collects the log lines written while it lives, at the level it is given,
// and puts the logger back as it was.
class LogCapture
{
public:
    explicit LogCapture(int level)
        : savedLevel(gKoLogLevel), savedFn(gKoLogFn), savedArg(gKoLogFnArg)
    {
        gKoLogLevel = level;
        gKoLogFn = &LogCapture::Sink;
        gKoLogFnArg = this;
    }
    ~LogCapture()
    {
        gKoLogLevel = savedLevel;
        gKoLogFn = savedFn;
        gKoLogFnArg = savedArg;
    }

    // Lines of exactly this level that contain the text.
    int Count(int level, const std::string& text) const
    {
        int n = 0;
        for (const auto& l : lines)
            if (l.level == level && l.text.find(text) != std::string::npos)
                ++n;
        return n;
    }
    int Total() const { return static_cast<int>(lines.size()); }

private:
    struct Line
    {
        int level;
        std::string text;
    };

    static int Sink(void* arg, int level, const char* line)
    {
        static_cast<LogCapture*>(arg)->lines.push_back({level, line});
        return 0;
    }

    int savedLevel;
    decltype(gKoLogFn) savedFn;
    void* savedArg;
    std::vector<Line> lines;
};
