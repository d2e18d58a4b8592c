#pragma once

#include <string>
#include <vector>

// How many captured log lines contain the text.
inline int CountLines(const std::vector<std::string>& lines, const std::string& text)
{
    int n = 0;
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos)
            ++n;
    return n;
}
