// The user manual: the tools menu's "Open User Manual" on the product's
// processor, handing the manual to a stand-in document opener found on PATH
// (a script, or a program that records what it holds), and the message the
// user gets when the manual is missing, no opener exists or the opener fails
// (no real program is ever started: PATH holds the stand-in's folder only);
// and the manual the build writes, read back with pdftotext.
#include "DitherShapeRates.h"
#include "KoDocumentOpener.h"
#include "KoPluginMenuBar.h"
#include "KoUserManual.h"
#include "ManualPdfText.h"
#include "MenuBarEditor.h"
#include "MessagePump.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ui;

namespace
{
// The processes whose parent is this one, zombies included, as "pid state".
std::vector<std::string> Children()
{
    std::vector<std::string> found;
    for (const auto& dir : juce::File("/proc").findChildFiles(juce::File::findDirectories, false))
    {
        const juce::String stat = dir.getChildFile("stat").loadFileAsString();
        // pid (comm) state ppid ...: comm may hold blanks and parentheses.
        const auto fields =
            juce::StringArray::fromTokens(stat.fromLastOccurrenceOf(")", false, false), " ", "");
        if (fields.size() >= 2 && fields[1].getIntValue() == (int)getpid())
            found.push_back((dir.getFileName() + " " + fields[0]).toStdString());
    }
    return found;
}

class OpenUserManual : public testing::Test
{
protected:
    OpenUserManual()
    {
        bar.showMessage = [this](const juce::String& title, const juce::String& message)
        { messages.push_back((title + ": " + message).toStdString()); };
        if (const char* p = std::getenv("PATH"))
            oldPath = p;
        bin.deleteRecursively();
        bin.createDirectory();
        setenv("PATH", bin.getFullPathName().toRawUTF8(), 1);
    }
    ~OpenUserManual() override
    {
        setenv("PATH", oldPath.c_str(), 1);
        bin.deleteRecursively();
        manual.deleteFile();
    }

    // The stand-in opener: records its argument, then exits with code.
    void StandIn(int code)
    {
        const juce::File script = bin.getChildFile("xdg-open");
        ASSERT_TRUE(script.replaceWithText("#!/bin/sh\nprintf '%s' \"$1\" > '" +
                                               record.getFullPathName() + "'\nexit " +
                                               juce::String(code) + "\n",
                                           false, false, "\n"));
        ASSERT_EQ(chmod(script.getFullPathName().toRawUTF8(), 0755), 0);
    }

    Ri6Processor proc;
    MenuBarEditor ed{proc};
    KoPluginMenuBar& bar = *ed.bar;
    const juce::File manual = proc.config->GetUserManual();
    const juce::File bin = juce::File(juce::String(TestHomeDir())).getChildFile("opener-bin");
    const juce::File record = bin.getChildFile("opened-with.txt");
    std::string oldPath;
    std::vector<std::string> messages;
};
} // namespace

TEST_F(OpenUserManual, OpensThroughTheOpenerOrSaysWhyAndWhereTheManualIsExpected)
{
    const std::string path = manual.getFullPathName().toStdString();
    const std::string title = "Open User Manual failed: ";
    const struct
    {
        const char* what;
        bool manualThere;
        int opener; // its exit code; -1: no opener on PATH
        std::string message;
    } cases[] = {
        {"opened", true, 0, ""},
        {"manual missing", false, 0,
         title + "The user manual was not found. It is expected at:\n" + path},
        {"opener fails", true, 4,
         title +
             "The user manual could not be opened: the document opener xdg-open reported a "
             "failure (exit status 4).\nIt is at:\n" +
             path},
        {"no opener", true, -1,
         title +
             "The user manual could not be opened: no program to open documents was found "
             "(xdg-open is not on the PATH; Debian's package xdg-utils has it).\nIt is at:\n" +
             path},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        messages.clear();
        record.deleteFile();
        bin.getChildFile("xdg-open").deleteFile();
        if (c.opener >= 0)
            StandIn(c.opener);
        manual.deleteFile();
        if (c.manualThere)
        {
            ASSERT_TRUE(manual.getParentDirectory().createDirectory());
            ASSERT_TRUE(manual.replaceWithText("%PDF-1.4 stand-in\n"));
        }

        bar.toolsButton.setToggleState(true, juce::dontSendNotification);
        bar.toolsMenuCallback(KoPluginMenuBar::kManualId);
        EXPECT_FALSE(bar.toolsButton.getToggleState());
        // The child that starts the opener's waiter is reaped before the
        // command returns; the waiter and the opener are not ours.
        EXPECT_EQ(Children(), std::vector<std::string>{});
        EXPECT_TRUE(PumpUntil([&] { return !bar.manualOpener.isWaiting(); }, 10000));

        EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.message});
        const bool started = c.manualThere && c.opener >= 0;
        EXPECT_EQ(record.existsAsFile(), started);
        if (started)
        {
            EXPECT_EQ(record.loadFileAsString().toStdString(), path);
        }
        EXPECT_EQ(Children(), std::vector<std::string>{});
    }
}

namespace
{
// The processes other than this one that hold file open.
std::vector<std::string> OthersHolding(const juce::File& file)
{
    std::vector<std::string> found;
    const juce::String self(getpid());
    for (const auto& proc : juce::File("/proc").findChildFiles(juce::File::findDirectories, false))
    {
        if (!proc.getFileName().containsOnly("0123456789") || proc.getFileName() == self)
            continue;
        for (const auto& fd :
             proc.getChildFile("fd").findChildFiles(juce::File::findFilesAndDirectories, false))
            if (fd.getLinkedTarget() == file)
                found.push_back((proc.getFileName() + " " +
                                 proc.getChildFile("exe").getLinkedTarget().getFullPathName())
                                    .toStdString());
    }
    return found;
}
} // namespace

// A plain xdg-open runs as long as the viewer it starts: for all that time,
// neither it nor whatever waits for it may hold anything of the host's (its
// sound card, its X connection, its files). The stand-in stays running while
// it is held, and records what it holds and who its parent is.
TEST_F(OpenUserManual, TheOpenerHoldsNothingOfTheHostAndNoCopyOfTheHostWaitsForIt)
{
    const juce::File home{juce::String(TestHomeDir())};
    const juce::File held = home.getChildFile("host-file");
    const juce::File hold = home.getChildFile("stand-in-hold");
    ASSERT_TRUE(held.replaceWithText("the host's"));
    ASSERT_TRUE(hold.replaceWithText(""));
    ASSERT_TRUE(manual.getParentDirectory().createDirectory());
    ASSERT_TRUE(manual.replaceWithText("%PDF-1.4 stand-in\n"));
    ASSERT_EQ(symlink(BRIMLINE_STAND_IN_OPENER,
                      bin.getChildFile("xdg-open").getFullPathName().toRawUTF8()),
              0);
    // A descriptor of the host's that is not close-on-exec, as a host's
    // audio device or log file may be.
    const int hostFd = open(held.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE(hostFd, 0);
    setenv("STAND_IN_RECORD", record.getFullPathName().toRawUTF8(), 1);
    setenv("STAND_IN_HOLD", hold.getFullPathName().toRawUTF8(), 1);

    bar.toolsMenuCallback(KoPluginMenuBar::kManualId);
    EXPECT_TRUE(PumpUntil([&] { return record.existsAsFile(); }, 10000));
    // The opener runs: nothing but the host holds the host's file.
    EXPECT_EQ(OthersHolding(held), std::vector<std::string>{});
    const juce::StringArray lines = juce::StringArray::fromLines(record.loadFileAsString());
    EXPECT_EQ(lines[0], "document " + manual.getFullPathName());
    EXPECT_EQ(lines[1], "fds 0 1 2");
    const juce::String hostProgram =
        juce::File("/proc/self/exe").getLinkedTarget().getFullPathName();
    EXPECT_TRUE(lines[2].startsWith("parent /")) << lines[2];
    EXPECT_NE(lines[2], "parent " + hostProgram);
    EXPECT_EQ(Children(), std::vector<std::string>{});

    hold.deleteFile();
    EXPECT_TRUE(PumpUntil([&] { return !bar.manualOpener.isWaiting(); }, 10000));
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(Children(), std::vector<std::string>{});
    close(hostFd);
    unsetenv("STAND_IN_RECORD");
    unsetenv("STAND_IN_HOLD");
}

TEST(KoOpenUserManual, AManualMissingOrAFolderIsReportedWithItsPath)
{
    const juce::File manual = juce::File(juce::String(TestHomeDir())).getChildFile("manual-folder");
    KoDocumentOpener opener;
    std::vector<juce::String> said;
    auto failed = [&](const juce::String& m) { said.push_back(m); };
    KoOpenUserManual(manual, opener, failed); // missing
    manual.createDirectory();
    KoOpenUserManual(manual, opener, failed); // a folder
    EXPECT_FALSE(opener.isWaiting());
    const juce::String want =
        "The user manual was not found. It is expected at:\n" + manual.getFullPathName();
    EXPECT_EQ(said, (std::vector<juce::String>{want, want}));
    manual.deleteRecursively();
}

namespace
{
void Items(const juce::PopupMenu& menu, std::vector<std::string>& names)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        names.push_back(it.getItem().text.toStdString());
}
} // namespace

TEST(UserManualPdf, NamesEveryControlOfTheWindowEveryMenuCommandAndEveryShape)
{
    const std::string text = ManualPdfWords();
    ASSERT_FALSE(text.empty());
    // The words the panel and the toolbar show (A and B, single letters,
    // are found in any text).
    std::vector<std::string> names = {
        "BYPASS", "UNDO",  "COPY",        "PRESET",   "TOOLS",          "LIMITER", "DITHER",
        "ACTIVE", "INPUT", "OUTPUT",      "GAIN RED", "THRESHOLD",      "CEILING", "RELEASE",
        "AUTO",   "BITS",  "NOISE SHAPE", "MUTE",     "NOISE SPECTRUM",
    };
    // The menus as the toolbar builds them, their submenus' titles included,
    // and the preferences' rows.
    Ri6Processor proc;
    MenuBarEditor ed{proc};
    Items(ed.bar->buildPresetMenu(), names);
    Items(ed.bar->buildToolsMenu(), names);
    for (const char* row : {"Interface scale", "Knob drag mode", "Meter update time", "Logging"})
        names.push_back(row);
    // The Preset Manager's buttons.
    for (const char* button : {"Rename", "Delete", "Move Up", "Move Dn", "OK", "Cancel"})
        names.push_back(button);
    // The Standalone's Options menu (JUCE's own window).
    for (const char* item : {"Audio/MIDI Settings...", "Save current state...",
                             "Load a saved state...", "Reset to default state"})
        names.push_back(item);
    // What the host lists, and every noise shape.
    for (int i = 0; i < proc.getNumParam(); ++i)
        names.push_back(proc.getHostParameter(i)->getName(100).toStdString());
    for (const char* shape : kDitherShapeNames)
        names.push_back(shape);
    for (const auto& n : names)
        EXPECT_NE(text.find(n), std::string::npos) << "the manual never names \"" << n << "\"";
    // Where it is installed and the files it describes.
    for (const char* file : {"Tidewell 6 Manual.pdf", "Brimline 6 Presets.txt",
                             "Brimline 6 Prefs.xml", "Brimline 6 log.txt"})
        EXPECT_NE(text.find(file), std::string::npos) << file;
}

TEST(UserManualPdf, SaysWhichChannelsEachFormatTakesAndWhatARateAbove192kHzDoes)
{
    const std::string text = ManualPdfWords();
    // A new instance reports the latency of the effect it starts with.
    Ri6Processor proc;
    const std::string said[] = {
        "The VST3 takes mono or stereo, as the host asks.",
        "The LV2 has two inputs and two outputs: it takes stereo only",
        // Ardour with strict I/O, a mono track.
        "channel goes to the left input, the right input gets silence and only the left output "
        "goes on",
        "a new VST3 instance that the host runs in mono at 352.8 or 384 kHz is silent from the "
        "start",
        "the host is told the latency of the old setup (" +
            std::to_string(proc.getLatencySamples()) + " samples for a new instance)",
        "feeds a mono file to both inputs of the LV2 and writes back the left output",
    };
    for (const auto& s : said)
        EXPECT_NE(text.find(s), std::string::npos) << "the manual does not say \"" << s << "\"";
}

namespace
{
bool HasColumnGap(const juce::String& line)
{
    return line.trim().contains("   ");
}
} // namespace

// A paragraph that runs on over a page break leaves more than its last line
// for the next page: a short line alone at the top of a page, ending what
// the page before left unfinished, reads as a mistake.
TEST(UserManualPdf, NoPageBeginsWithTheLastLineOfAParagraphAlone)
{
    const auto pages = juce::StringArray::fromTokens(
        juce::String::fromUTF8(ManualPdfText("-layout").c_str()), "\f", "");
    ASSERT_GT(pages.size(), 2);
    // Running text (no table columns), without blank lines and page numbers.
    std::vector<juce::StringArray> text;
    int width = 0;
    for (const auto& page : pages)
    {
        juce::StringArray lines;
        lines.addLines(page);
        lines.removeEmptyStrings(true);
        if (!lines.isEmpty() && lines[lines.size() - 1].trim().containsOnly("0123456789"))
            lines.remove(lines.size() - 1);
        for (const auto& l : lines)
            if (!HasColumnGap(l))
                width = std::max(width, l.trimEnd().length());
        text.push_back(lines);
    }
    for (size_t p = 1; p < text.size(); ++p)
    {
        if (text[p - 1].isEmpty() || text[p].isEmpty())
            continue;
        const juce::String before = text[p - 1][text[p - 1].size() - 1].trimEnd();
        const juce::String first = text[p][0].trimEnd();
        const bool runsOn = !HasColumnGap(before) && before.length() > width * 8 / 10 &&
                            !juce::String(".:;!?").containsChar(before.getLastCharacter());
        EXPECT_FALSE(runsOn && !HasColumnGap(first) && first.trim().length() < width / 2)
            << "page " << p + 1 << " begins with \"" << first.trim() << "\" alone, after \""
            << before.trim() << "\"";
    }
}
