#pragma once

// The user manual the build writes, as pdftotext reads it.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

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

// pdftotext writes groff's minus sign as U+2212: a plain "-" instead.
inline std::string PlainMinus(std::string s)
{
    const std::string minus = "\xe2\x88\x92";
    for (size_t at; (at = s.find(minus)) != std::string::npos;)
        s.replace(at, minus.size(), "-");
    return s;
}

// The manual's words, every run of white space one blank, so that a phrase
// broken across lines or pages is still found; minus signs plain.
inline std::string ManualPdfWords()
{
    return PlainMinus(
        juce::StringArray::fromTokens(juce::String::fromUTF8(ManualPdfText().c_str()), true)
            .joinIntoString(" ")
            .toStdString());
}
