/*
 * Checks three things: how the user configuration folder follows XDG_CONFIG_HOME, where shared
 * product files are found among the per-user and system data folders, and the shape of the build
 * date string. ScopedEnv changes one environment variable for the length of a scope and puts it
 * back when it is destroyed, so each test leaves the environment as it found it. The expected
 * paths assume the test home holds the default per-user folders .config and .local/share.
 */
#include "KoFolders.h"
#include "Ri6ProcessorConfig.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// Sets an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const juce::String& value) : name_(name)
    {
        // The old value is copied now because a later setenv may overwrite the memory that getenv
        // returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        // Kept apart from old_ so that a variable set to an empty string comes back empty instead
        // of being removed.
        had_ = std::getenv(name) != nullptr;
        setenv(name, value.toRawUTF8(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Held as a pointer, so the name passed in must outlive the object; string literals do.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

const juce::File Home()
{
    return juce::File(juce::String(TestHomeDir()));
}
} // namespace

TEST(KoFolders, UserFolderFollowsXdgConfigHome)
{
    EXPECT_EQ(KoGetUserAppDataDir("Kovaro"), Home().getChildFile(".config/Kovaro"));
    const juce::File other = Home().getChildFile("elsewhere");
    {
        // The inner scope restores the variable before the relative value is tried below.
        ScopedEnv env("XDG_CONFIG_HOME", other.getFullPathName());
        EXPECT_EQ(KoGetUserAppDataDir("Kovaro"), other.getChildFile("Kovaro"));
    }
    // A relative value is no XDG folder: JUCE's configuration folder serves.
    ScopedEnv env("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(KoGetUserAppDataDir("Kovaro"), Home().getChildFile(".config/Kovaro"));
}

TEST(KoFolders, SharedFilesAreFoundInTheFirstDataFolderThatHoldsThem)
{
    // A per-user data folder and two of the system's, searched in this order.
    const juce::File user = Home().getChildFile(".local/share");
    const juce::File local = Home().getChildFile("usr-local-share");
    const juce::File system = Home().getChildFile("usr-share");
    // A missing folder leads the list, so the lookup must skip folders that do not exist.
    ScopedEnv dirs("XDG_DATA_DIRS",
                   "/nonexistent:" + local.getFullPathName() + ":" + system.getFullPathName());
    const juce::String product = "Kovaro/Brimline 6/";
    const juce::String panel = product + "gui/panel.png";
    const juce::String manual = product + "Tidewell 6 Manual.pdf";
    const struct
    {
        const char* what;
        std::vector<juce::File> holding; // folders holding both files
        std::vector<juce::File> empty;   // folders holding an empty Kovaro/Brimline 6/gui
        juce::File found;                // where both files are found
    } cases[] = {
        {"nothing installed", {}, {}, user},
        {"installed for the system", {system}, {}, system},
        {"an empty per-user folder hides nothing", {system}, {user, local}, system},
        {"the per-user copy comes first", {user, system}, {}, user},
        {"then /usr/local/share", {local, system}, {user}, local},
        {"found nowhere: the first maker's folder", {}, {local}, local},
    };
    // Traced from the table, a folder holding the files wins in search order. If no folder holds
    // them, the first folder with the product's gui folder is chosen, and with neither the
    // per-user folder is chosen.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with no product folders, so the previous row cannot change the result.
        for (const auto& d : {user, local, system})
            d.getChildFile("Kovaro").deleteRecursively();
        for (const auto& d : c.empty)
            ASSERT_TRUE(d.getChildFile(product + "gui").createDirectory());
        for (const auto& d : c.holding)
            for (const auto& f : {panel, manual})
            {
                ASSERT_TRUE(d.getChildFile(f).getParentDirectory().createDirectory());
                ASSERT_TRUE(d.getChildFile(f).replaceWithText("x"));
            }
        EXPECT_EQ(KoGetPlugGuiPath("panel.png"), c.found.getChildFile(panel));
        EXPECT_EQ(Ri6ProcessorConfig().GetUserManual(), c.found.getChildFile(manual));
    }
    for (const auto& d : {user, local, system})
        d.getChildFile("Kovaro").deleteRecursively();
}

TEST(KoFolders, BuildDateReadsMonthDayYearAndTime)
{
    const juce::String date = KoGetPlugBuildDate();
    // "May 26 2023 15:20:18": the day may be padded with a blank.
    ASSERT_EQ(date.length(), 20);
    EXPECT_TRUE(juce::StringArray({"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
                                   "Oct", "Nov", "Dec"})
                    .contains(date.substring(0, 3)));
    // The hour takes offsets 12 and 13, after the padded day and the year, so the colons fall at
    // 14 and 17.
    EXPECT_EQ(date[14], ':');
    EXPECT_EQ(date[17], ':');
}
