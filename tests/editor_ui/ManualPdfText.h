#pragma once

// The user manual the build writes, as pdftotext reads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// pdftotext's text of the manual; options such as "-layout" keep each
// printed line, tables included, on a line of its own.
inline std::string ManualPdfText(const std::string& options = "")
{
    const std::string command =
        "pdftotext " + options + " -enc UTF-8 '" + std::string(BRIMLINE_MANUAL_PDF) + "' - 2>&1";
    std::string text;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            text.append(buf, n);
        EXPECT_EQ(pclose(p), 0) << text;
    }
    return text;
}
